// The spline's curve: what it holds after a rebuild, its lookups against the walk along the nodes, its version
// and change notice, and the per-node width and roll that lofting reads from it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/editor/SceneWriter.h"
#include "platform/GameObject.h"
#include "spline/Curve.h"
#include "spline/SplineFormer.h"
#include "spline/SplineNode.h"
#include "tests/spline/ReferenceSpline.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"

namespace {

using kb::Vector3;

struct Loaded {
    kb::test::TestWorld w;
    SplineFormer* sf = nullptr;
    explicit Loaded(const splinetest::SplineSpec& spec, bool playing = true) {
        w->setPlaying(playing);
        w.load(splinetest::sceneText(spec));
        w.step();
        sf = &w.component<SplineFormer>("Road");
    }
    SplineNode& node(int i) { return *sf->Nodes[static_cast<size_t>(i)]; }
};

splinetest::SplineSpec wanderingSpline(int nodes, bool loop) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> step(2.0f, 20.0f), turn(-1.0f, 1.0f);
    splinetest::SplineSpec s;
    s.loop = loop;
    Vector3 p;
    float heading = 0.0f;
    for (int i = 0; i < nodes; ++i) {
        s.nodes.push_back({p});
        heading += turn(rng);
        const float d = step(rng);
        p += Vector3{std::cos(heading) * d, turn(rng), std::sin(heading) * d};
    }
    if (loop) s.nodes.push_back({Vector3{}});
    return s;
}

TEST(CurveTest, HoldsTheNodesAndDistancesTheWalkAlongTheChainGives) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "open");
        Loaded l(wanderingSpline(300, loop));
        const Curve& c = l.sf->curve();
        ASSERT_EQ(c.count(), static_cast<int>(l.sf->Nodes.size()));
        EXPECT_EQ(c.loop, loop);
        EXPECT_EQ(c.length, l.sf->SplineLength());
        // Each node's distance from start is the sum of the segments before it, added in chain order.
        float walked = 0.0f;
        for (int i = 0; i < c.count(); ++i) {
            const SplineNode& n = l.node(i);
            EXPECT_EQ(n.DistanceFromStart(), walked) << "node " << i;
            walked += n.DistanceToNext();
            EXPECT_EQ(c.nodes[static_cast<size_t>(i)].position, n.LocalPosition());
            EXPECT_EQ(c.nodes[static_cast<size_t>(i)].leftP, n.LeftP());
            EXPECT_EQ(c.nodes[static_cast<size_t>(i)].rightP, n.RightP());
        }
        ASSERT_EQ(c.steps.size(), static_cast<size_t>(c.count() - 1));
        for (size_t j = 0; j < c.steps.size(); ++j) {
            EXPECT_EQ(c.steps[j].number, static_cast<int>(j));
            EXPECT_EQ(c.steps[j].start, l.node(static_cast<int>(j)).DistanceFromStart());
        }
        // Lookups give what the walk from the start node gives, to the bit.
        for (float f : {-0.5f, 0.0f, 0.001f, 0.25f, 0.5f, 0.77f, 0.999f, 1.0f, 1.5f}) {
            int walkIndex = -1, curveIndex = -2;
            const float walkT = reference::nodeT(*l.sf, f, walkIndex);
            const float curveT = c.nodeT(f, curveIndex);
            EXPECT_EQ(walkIndex, curveIndex) << f;
            EXPECT_EQ(walkT, curveT) << f;
        }
        EXPECT_EQ(reference::splinePoints(*l.sf, 257), c.sample(257));
    }
}

TEST(CurveTest, AListHoldingANodeTwiceIsWalkedAsBefore) {
    // The chain from the start node folds back on itself; distances and lookups follow the walk, not the list.
    Loaded l(wanderingSpline(6, false));
    l.sf->Nodes.insert(l.sf->Nodes.begin() + 4, l.sf->Nodes[1]);
    l.sf->RecalculateValues();
    for (float f : {0.0f, 0.3f, 0.6f, 0.9f, 1.0f}) {
        int walkIndex = -1, curveIndex = -2;
        const float walkT = reference::nodeT(*l.sf, f, walkIndex);
        EXPECT_EQ(walkT, l.sf->curve().nodeT(f, curveIndex)) << f;
        EXPECT_EQ(walkIndex, curveIndex) << f;
    }
}

TEST(CurveTest, PointAndTangentAlongAStraightSpline) {
    splinetest::SplineSpec s;
    s.nodes = {{{0, 0, 0}}, {{10, 0, 0}}};
    Loaded l(s);
    const Curve& c = l.sf->curve();
    // x(t) = 10 (3t^2 - 2t^3): evenly spaced in parameter.
    EXPECT_NEAR(c.pointAt(0.25f).x, 1.5625f, 1e-5f);
    EXPECT_EQ(c.pointAt(1.0f), Vector3(10, 0, 0));
    // Clamped ends have handles of no length: the direction there is the chord's.
    for (float f : {0.0f, 0.5f, 1.0f}) {
        const Vector3 d = c.tangentAt(f);
        EXPECT_NEAR(d.x, 1.0f, 1e-6f) << f;
        EXPECT_NEAR(d.y, 0.0f, 1e-6f) << f;
    }
}

TEST(CurveTest, VersionMovesOnlyWhenTheCurveChanges) {
    Loaded l(wanderingSpline(5, false), false);
    const std::uint64_t before = l.sf->curve().version;
    l.sf->InvalidateMesh();
    l.w.step();  // rebuilt, nothing moved
    EXPECT_EQ(l.sf->curve().version, before);
    l.node(2).transform().setPosition(l.node(2).transform().position() + Vector3(0, 3, 0));
    l.w.step(2);  // the editor's frames: the node refreshes, the spline rebuilds
    EXPECT_GT(l.sf->curve().version, before);
    EXPECT_EQ(l.sf->curve().nodes[2].position, l.node(2).LocalPosition());
}

TEST(CurveTest, SubscribersHearOfEveryRebuildOncePerFrame) {
    Loaded l(wanderingSpline(5, false));
    int heard = 0;
    std::uint64_t lastVersion = 0;
    CurveNotice::Subscription s = l.sf->subscribeCurve([&](const Curve& c) {
        ++heard;
        lastVersion = c.version;
    });
    l.w.step(3);
    EXPECT_EQ(heard, 0);  // no rebuild asked for
    l.node(1).SetAdditionalLoftAngle(30.0f);
    l.node(3).SetLoftWidthScale(2.0f);
    l.w.step(2);
    EXPECT_EQ(heard, 1);  // two changes, one rebuild
    EXPECT_EQ(lastVersion, l.sf->curve().version);
    s.reset();
    l.sf->InvalidateMesh();
    l.w.step();
    EXPECT_EQ(heard, 1);

    // A listener that ends its own subscription while it runs, and one that outlives the spline.
    CurveNotice::Subscription self;
    self = l.sf->subscribeCurve([&](const Curve&) { self.reset(); });
    l.sf->InvalidateMesh();
    l.w.step();
    EXPECT_FALSE(self.active());
    CurveNotice::Subscription late;
    {
        Loaded gone(wanderingSpline(3, false));
        late = gone.sf->subscribeCurve([](const Curve&) {});
        EXPECT_TRUE(late.active());
    }
    EXPECT_FALSE(late.active());
    late.reset();
}

TEST(CurveTest, NodeSettersRefuseNonNumbersAndKeepWidthsInRange) {
    Loaded l(wanderingSpline(3, false));
    SplineNode& n = l.node(1);
    EXPECT_FALSE(n.SetLoftWidthScale(NAN));
    EXPECT_FALSE(n.SetAdditionalLoftAngle(INFINITY));
    EXPECT_EQ(n.LoftWidthScale, 1.0f);
    EXPECT_TRUE(n.SetLoftWidthScale(-3.0f));
    EXPECT_EQ(n.LoftWidthScale, SplineNode::kMinLoftWidthScale);
    EXPECT_TRUE(n.SetLoftWidthScale(1e6f));
    EXPECT_EQ(n.LoftWidthScale, SplineNode::kMaxLoftWidthScale);
}

// A straight road along z of two nodes, lofted from a flat strip (test/strip.obj).
splinetest::SplineSpec straightRoad() {
    splinetest::SplineSpec s;
    s.nodes = {{{0, 0, 0}}, {{0, 0, 30}}};
    s.segmentsNumber = 10;
    splinetest::GroupSpec g;
    g.segmentMesh = "test/strip.obj";
    s.groups.push_back(g);
    s.waypointsEnabled = true;
    s.waypointsNumber = 5;
    return s;
}

TEST(CurveTest, AWidthScaleWidensTheRoadTowardsItsNode) {
    kb::test::TestWorld w;
    splinetest::addMesh(w.world(), "test/strip.obj", splinetest::stripMesh(9, 3.0f, 8.0f));
    w->setPlaying(true);
    w.load(splinetest::sceneText(straightRoad()));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    const std::vector<Vector3> narrow = (*sf.LoftingGroups)[0]->ResultMesh->vertices();
    const std::vector<kb::Vector3> pathBefore = sf.GetSplinePoints(5);

    ASSERT_TRUE(sf.Nodes[1]->SetLoftWidthScale(2.0f));
    w.step();
    const kb::Mesh& m = *(*sf.LoftingGroups)[0]->ResultMesh;
    ASSERT_EQ(m.vertices().size(), narrow.size());
    float startHalf = 0.0f, endHalf = 0.0f;
    for (size_t i = 0; i < narrow.size(); ++i) {
        const Vector3 v = m.vertices()[i];
        // Only across: the height and the place along the road stay.
        EXPECT_EQ(v.y, narrow[i].y);
        EXPECT_EQ(v.z, narrow[i].z);
        if (v.z < 0.01f) startHalf = std::max(startHalf, std::fabs(v.x));
        if (v.z > 29.99f) endHalf = std::max(endHalf, std::fabs(v.x));
        EXPECT_NEAR(m.normals()[i].magnitude(), 1.0f, 1e-5f);
        EXPECT_NEAR(Vector3(m.tangents()[i].x, m.tangents()[i].y, m.tangents()[i].z).magnitude(), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(startHalf, 4.0f, 1e-4f);
    EXPECT_NEAR(endHalf, 8.0f, 1e-4f);
    // The curve itself, and so the waypoints, do not move with the width.
    EXPECT_EQ(pathBefore, sf.GetSplinePoints(5));
    EXPECT_EQ(sf.curve().nodes[1].width, 2.0f);
    EXPECT_FALSE(sf.curve().uniformWidth());
}

TEST(CurveTest, AWidthOfOneIsLeftOutOfTheSceneFile) {
    kb::test::TestWorld w;
    splinetest::SplineSpec s = wanderingSpline(3, false);
    w->setPlaying(false);
    w.load(splinetest::sceneText(s));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    EXPECT_EQ(kb::editor::sceneText(kb::editor::writeScene(w.world())).find("LoftWidthScale"), std::string::npos);
    sf.Nodes[1]->SetLoftWidthScale(1.5f);
    const std::string text = kb::editor::sceneText(kb::editor::writeScene(w.world()));
    EXPECT_NE(text.find("LoftWidthScale"), std::string::npos) << text;

    // And read back.
    kb::test::TestWorld again;
    again->setPlaying(true);
    again.load(text);
    again.step();
    EXPECT_EQ(again.component<SplineFormer>("Road").Nodes[1]->LoftWidthScale, 1.5f);
}

}  // namespace
