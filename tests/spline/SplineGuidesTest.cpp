// The editor guides of a spline, its nodes and its waypoint path: shapes, colours and switches.
#include <gtest/gtest.h>

#include "platform/GameObject.h"
#include "platform/render/RenderService.h"
#include "spline/SplineFormer.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"

namespace {

using kb::Color;
using kb::GuideShape;
using kb::Vector3;

// Loads a road of four nodes on a square of side 10, node 1 with manual tangents, plus a path of
// four waypoints, and steps it once. Tests switch options through `sf` and then call frame() to
// see what they change.
struct GuideScene {
    explicit GuideScene(bool loop = false, bool editing = true) {
        splinetest::SplineSpec s;
        s.loop = loop;
        s.position = {0, 1, 0};
        s.nodes = {{{0, 0, 0}}, {{10, 0, 0}, 0, true}, {{10, 0, 10}}, {{0, 0, 10}}};
        s.waypointsEnabled = true;
        s.waypointsNumber = 4;
        // Set before the load, so that the scene's first step already runs in the wanted mode.
        w->setPlaying(!editing);
        w.load(splinetest::sceneText(s));
        sf = &w.component<SplineFormer>("Road");
        w.step();
    }
    // Steps the world once and returns a copy of the guides of that frame, so an option set before
    // the call shows in the result and an earlier result can still be compared.
    std::vector<GuideShape> frame() {
        w.step();
        return w->service<kb::RenderService>()->lastFrame().guides;
    }
    // Filters by kind and colour and keeps the drawing order, which the tests use to pair shapes
    // with nodes and waypoints. A negative radius accepts any size.
    static std::vector<GuideShape> only(const std::vector<GuideShape>& all, GuideShape::Kind kind, const Color& c,
                                        float radius = -1) {
        std::vector<GuideShape> out;
        for (const GuideShape& g : all)
            if (g.kind == kind && g.color == c && (radius < 0 || g.radius == radius)) out.push_back(g);
        return out;
    }
    kb::test::TestWorld w;
    SplineFormer* sf = nullptr;
};

Vector3 world(const SplineFormer& sf, int node) { return sf.Nodes[static_cast<size_t>(node)]->transform().position(); }

TEST(SplineGuides, NodeLinksInWhiteAndTheSampledPathInRed) {
    GuideScene s;
    auto g = s.frame();
    const auto white = GuideScene::only(g, GuideShape::Kind::Line, Color::white());
    ASSERT_EQ(white.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(white[static_cast<size_t>(i)].from, world(*s.sf, i));
        EXPECT_EQ(white[static_cast<size_t>(i)].to, world(*s.sf, i + 1));
    }
    EXPECT_TRUE(GuideScene::only(g, GuideShape::Kind::Line, Color::red()).empty());  // path off by default

    s.sf->VisualOptions->ShowSegmentsPath = true;
    s.sf->VisualOptions->ShowNodeLinks = false;
    // N sampled points are joined by N - 1 lines: 5 segments give 4 lines, and 1, 0 or -3 give
    // none. The huge count stops at 65535 points, hence 65534 lines.
    struct Case {
        int segments;
        size_t lines;
    };
    // A count from a file beyond what a mesh holds draws the most points a mesh holds.
    for (const Case& c : {Case{5, 4}, Case{2, 1}, Case{1, 0}, Case{0, 0}, Case{-3, 0}, Case{1000000000, 65534}}) {
        s.sf->SegmentsNumber = c.segments;
        g = s.frame();
        const auto red = GuideScene::only(g, GuideShape::Kind::Line, Color::red());
        EXPECT_EQ(red.size(), c.lines) << c.segments;
        if (c.lines > 0) {
            // One point more than lines, so for the huge count this asks for the capped number and
            // not for SegmentsNumber.
            const auto points = s.sf->GetSplinePoints(static_cast<int>(c.lines) + 1);
            EXPECT_EQ(red.front().from, points.front());
            EXPECT_EQ(red.back().to, points.back());
        }
        EXPECT_TRUE(GuideScene::only(g, GuideShape::Kind::Line, Color::white()).empty());
    }
}

TEST(SplineGuides, WaypointArrowsInGreenOnlyWithDrawPath) {
    GuideScene s;
    auto g = s.frame();
    EXPECT_TRUE(GuideScene::only(g, GuideShape::Kind::Line, Color::green()).empty());
    s.sf->WaypointsModule->DrawPath = true;
    g = s.frame();
    const auto green = GuideScene::only(g, GuideShape::Kind::Line, Color::green());
    const auto& waypoints = s.sf->WaypointsModule->Waypoints();
    ASSERT_EQ(waypoints.size(), 4u);
    ASSERT_EQ(green.size(), 3u * 3u);  // an open path: three arrows of three lines
    for (size_t i = 0; i < 3; ++i) {
        // Each arrow is three lines in a row, the shaft first and then its two head lines, so
        // arrow i starts at index 3 * i.
        const GuideShape& shaft = green[3 * i];
        EXPECT_EQ(shaft.from, waypoints[i]->Position);
        EXPECT_EQ(shaft.to, waypoints[i + 1]->Position);
        // The head lines run back from the tip, 0.25 long, 20 degrees off the shaft on either side.
        const Vector3 back = (shaft.from - shaft.to).normalized();
        for (size_t h = 1; h <= 2; ++h) {
            const GuideShape& head = green[3 * i + h];
            EXPECT_EQ(head.from, shaft.to);
            const Vector3 d = head.to - head.from;
            EXPECT_NEAR(d.magnitude(), 0.25f, 1e-5f);
            EXPECT_NEAR(Vector3::angle(d, back), 20.0f, 1e-2f);
        }
    }
    // DrawPath stays on here: switching the module off must be enough to hide the arrows.
    s.sf->WaypointsModule->Enabled = false;
    g = s.frame();
    EXPECT_TRUE(GuideScene::only(g, GuideShape::Kind::Line, Color::green()).empty());
}

TEST(NodeGuides, SpheresRunFromRedToBlueWithTangentsAndHandles) {
    GuideScene s;
    s.sf->VisualOptions->ShowTangents = true;
    const auto g = s.frame();
    const Color purple1 = Color::lerp(Color::red(), Color::blue(), 1.0f / 3.0f);
    const Color purple2 = Color::lerp(Color::red(), Color::blue(), 2.0f / 3.0f);
    const Color colours[] = {Color::red(), purple1, purple2, Color::blue()};
    for (int i = 0; i < 4; ++i) {
        // The radius is needed for node 0: its sphere is red, and so are the handles of the manual
        // node, which measure 0.25.
        const auto spheres = GuideScene::only(g, GuideShape::Kind::Sphere, colours[i], 0.5f);
        ASSERT_EQ(spheres.size(), 1u) << "node " << i;
        EXPECT_EQ(spheres[0].from, world(*s.sf, i));
        const SplineNode& n = *s.sf->Nodes[static_cast<size_t>(i)];
        // Node 0's tangents are red like the sampled path, so this count of two relies on
        // ShowSegmentsPath being off.
        const auto tangents = GuideScene::only(g, GuideShape::Kind::Line, colours[i]);
        ASSERT_EQ(tangents.size(), 2u) << "node " << i;
        // The right tangent is drawn before the left one. Both points are local to the spline and
        // go through its transform to compare with world positions.
        EXPECT_EQ(tangents[0].to, s.sf->transform().transformPoint(n.RightP()));
        EXPECT_EQ(tangents[1].to, s.sf->transform().transformPoint(n.LeftP()));
    }
    // Handles: yellow for automatic nodes, red for the manual one (node 1), half the node size.
    EXPECT_EQ(GuideScene::only(g, GuideShape::Kind::Sphere, Color::yellow(), 0.25f).size(), 6u);
    // Three automatic nodes with two handles each make the six yellow ones; the manual node adds
    // these two.
    const auto manual = GuideScene::only(g, GuideShape::Kind::Sphere, Color::red(), 0.25f);
    ASSERT_EQ(manual.size(), 2u);
    EXPECT_EQ(manual[0].from, s.sf->transform().transformPoint(s.sf->Nodes[1]->RightP()));

    s.sf->VisualOptions->ShowTangentNodes = false;
    s.sf->VisualOptions->NodeSize = 2.0f;
    const auto fewer = s.frame();
    EXPECT_TRUE(GuideScene::only(fewer, GuideShape::Kind::Sphere, Color::yellow()).empty());
    // Blue belongs to the last node alone, so a single sphere is expected, now at the new size.
    EXPECT_EQ(GuideScene::only(fewer, GuideShape::Kind::Sphere, Color::blue(), 2.0f).size(), 1u);
}

TEST(NodeGuides, TheLastNodeOfALoopDrawsNothing) {
    GuideScene s(true);
    const auto g = s.frame();
    const size_t count = s.sf->Nodes.size();
    ASSERT_GE(count, 4u);
    // Counts by radius and not by colour, as the colours between the ends depend on the number of
    // nodes. Handles are half that size and drop out.
    int nodeSpheres = 0;
    for (const GuideShape& x : g)
        if (x.kind == GuideShape::Kind::Sphere && x.radius == 0.5f) ++nodeSpheres;
    EXPECT_EQ(nodeSpheres, static_cast<int>(count) - 1);
    // The colour run reaches pure blue only at the last node, so a blue sphere would mean that
    // node was drawn.
    EXPECT_TRUE(GuideScene::only(g, GuideShape::Kind::Sphere, Color::blue(), 0.5f).empty());
}

TEST(SplineGuides, NothingIsDrawnWhileTheGameRunsWithGuidesHidden) {
    GuideScene s(false, false);
    EXPECT_TRUE(s.frame().empty());
}

}  // namespace
