// Splines laid out and animated from code: the sine-wave layout and the roll animation.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/GameObject.h"
#include "spline/ProceduralSpline.h"
#include "spline/SplineFormer.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"

namespace {

using kb::Vector3;

// A spline of `nodes` nodes 5 apart along x, on an object moved and turned away from the origin.
struct Scene {
    // Only with a mesh name does the spline get a lofting group and a segment count of 8; the
    // layout tests need just the nodes.
    explicit Scene(int nodes, std::string mesh = "") {
        splinetest::SplineSpec s;
        // With a transform other than the identity, a layout that wrote local positions would miss
        // the world positions the tests expect.
        s.position = {10, 2, -3};
        s.rotation = {0, 30, 0};
        for (int i = 0; i < nodes; ++i) s.nodes.push_back({{5.0f * static_cast<float>(i), 0, 0}});
        if (!mesh.empty()) {
            s.groups.resize(1);
            s.groups[0].segmentMesh = mesh;
            s.segmentsNumber = 8;
        }
        w.load(splinetest::sceneText(s));
        sf = &w.component<SplineFormer>("Road");
    }
    // The component joins a scene that is already loaded. Its fields are set before the next step,
    // so the layout done in that step reads these values.
    ProceduralSpline& procedural(int nodes = 4, float step = 0.25f, float scale = 5.0f) {
        auto& p = sf->gameObject().addComponent<ProceduralSpline>();
        p._nodesNumber = nodes;
        p._step = step;
        p._scale = scale;
        return p;
    }
    std::vector<Vector3> positions() const {
        std::vector<Vector3> out;
        for (const auto& n : sf->Nodes) out.push_back(n->transform().position());
        return out;
    }
    kb::test::TestWorld w;
    // Points at a component inside `w`, so it is of use only while this scene's world exists.
    SplineFormer* sf = nullptr;
};

// The fatal size check leaves only this helper, not the calling test, and keeps the loop from
// reading past the shorter list.
void expectPositions(const std::vector<Vector3>& actual, const std::vector<Vector3>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f) << "node " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f) << "node " << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-4f) << "node " << i;
    }
}

TEST(ProceduralLayout, DefaultsLayFourNodesOnTheWaveInWorldSpace) {
    Scene s(2);
    s.procedural();
    s.w.step();
    // Node k has the angle a = k * Pi * step and stands at x = scale * sin(a), z = scale * a. For
    // node 1, a = 0.7854, so x = 5 * 0.7071 = 3.5355 and z = 3.9270. Node 0 is at the world origin
    // although the spline's object is not.
    expectPositions(s.positions(), {{0, 0, 0}, {3.5355f, 0, 3.9270f}, {5, 0, 7.8540f}, {3.5355f, 0, 11.7810f}});
    EXPECT_FALSE(s.sf->NeedsRebuild());  // rebuilt on the same frame, after the layout
}

struct CountCase {
    int before, wanted;
    float step, scale;
};

TEST(ProceduralLayout, NodeCountsFollowTheSetting) {
    // In turn: the list shrinks, grows, keeps its size, and grows tenfold.
    const CountCase cases[] = {{10, 4, 0.25f, 5}, {2, 6, 0.5f, 2}, {4, 4, 0.1f, 10}, {3, 30, 0.3f, 1}};
    for (const CountCase& c : cases) {
        Scene s(c.before);
        std::vector<SplineNode*> kept;
        // The nodes that must survive: the first four of ten when shrinking to four, both when
        // growing from two.
        for (int i = 0; i < std::min(c.before, c.wanted); ++i)
            kept.push_back(s.sf->Nodes[static_cast<size_t>(i)].get());
        s.procedural(c.wanted, c.step, c.scale);
        s.w.step();
        ASSERT_EQ(s.sf->Nodes.size(), static_cast<size_t>(c.wanted)) << c.before << " -> " << c.wanted;
        // Surviving nodes keep their identity and index, so the layout may add or drop nodes only
        // at the end of the list.
        for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(s.sf->Nodes[i].get(), kept[i]) << "node " << i;
        std::vector<Vector3> expected;
        for (int k = 0; k < c.wanted; ++k) {
            const float a = static_cast<float>(k) * kb::math::Pi * c.step;
            expected.push_back({c.scale * std::sin(a), 0, c.scale * a});
        }
        expectPositions(s.positions(), expected);
        // The removed nodes' objects are gone by the end of the frame; every node left is a child of the spline.
        for (int i = c.wanted; i < c.before; ++i) EXPECT_EQ(s.w->findObject("node" + std::to_string(i)), nullptr) << i;
        EXPECT_EQ(s.sf->transform().childCount(), c.wanted);
    }
}

TEST(ProceduralLayout, InspectorEditsRelayOutOnlyWhilePlaying) {
    Scene s(2);
    ProceduralSpline& p = s.procedural();
    s.w.step();
    p._nodesNumber = 6;
    // An edit lays the nodes out within the call, before any frame, but leaves the mesh rebuild
    // pending.
    p.onFieldEdited("_nodesNumber");
    EXPECT_EQ(s.sf->Nodes.size(), 6u);
    EXPECT_TRUE(s.sf->NeedsRebuild());
    s.w.step();

    // Outside play mode the same call must leave the six nodes alone, though the field now says
    // three.
    s.w->setPlaying(false);
    p._nodesNumber = 3;
    p.onFieldEdited("_nodesNumber");
    EXPECT_EQ(s.sf->Nodes.size(), 6u);
}

TEST(RollAnimation, LoftAngleFollowsTheSineOfLevelTime) {
    Scene s(3, "primitives/cube");
    s.sf->gameObject().addComponent<Randomizer>();
    // A frame of Pi / 200 puts the marks at plain angles: frame 50 is at time Pi / 4, 100 at Pi /
    // 2, 200 at Pi and 300 at 3 * Pi / 2.
    s.w->setFixedFrameTime(kb::math::Pi / 200.0f);
    struct Mark {
        int frames;  // from the load
        float angle;
    };
    const Mark marks[] = {{50, 180.0f * std::sin(kb::math::Pi / 4)}, {100, 180}, {200, 0}, {300, -180}};
    // Runs on across the marks, so each one steps only the frames still lacking: 50, 50, 100 and
    // 100.
    int done = 0;
    std::vector<Vector3> meshAt100;
    for (const Mark& m : marks) {
        for (; done < m.frames; ++done) s.w.step();
        // The sine is scaled by 180, so near frame 200 an error of 1e-5 in the summed time already
        // shifts the angle by 1.8e-3.
        EXPECT_NEAR(s.sf->LoftAngle, m.angle, 2e-3f) << m.frames << " frames";
        const auto& mesh = *(*s.sf->LoftingGroups)[0]->ResultMesh;
        if (m.frames == 100) meshAt100 = mesh.vertices();
        if (m.frames == 300) {
            EXPECT_NE(mesh.vertices(), meshAt100);  // the road rolled the other way round
        }
    }
}

}  // namespace
