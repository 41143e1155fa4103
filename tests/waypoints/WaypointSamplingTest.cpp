// Waypoint sampling: the number of waypoints, loops, the shift, path distances and the identity of waypoints.
#include <gtest/gtest.h>

#include "spline/SplineFormer.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"
#include "waypoints/WaypointsModule.h"

// The scene helpers of the spline tests.
#include "tests/spline/SplineFixtures.cpp"

namespace {

using kb::Vector3;

// Checks how a spline is sampled into waypoints. A spec made here is turned into scene text and
// loaded into a world; the module of the "Road" spline is then compared with points sampled
// straight from the same spline, and expectChain verifies the links, numbers and distances between
// neighbours. The waypoints can be read right after loading, but a later change to the module's
// settings takes effect only after InvalidateMesh and one more frame. The module is enabled in the
// specs made here, and the tests add a loop or shift of the module's own where they need one.
splinetest::SplineSpec path(std::vector<Vector3> nodes, bool loop, int waypoints) {
    splinetest::SplineSpec s;
    for (const Vector3& p : nodes) s.nodes.push_back({p});
    s.loop = loop;
    s.waypointsEnabled = true;
    s.waypointsNumber = waypoints;
    return s;
}

// The fifth node lies on the first, so the path comes back to its start whether or not the loop
// flag is set; the flag alone decides if the ends are linked.
const std::vector<Vector3> kSquare = {{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}, {0, 0, 0}};

void expectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-4f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Links, numbers and distances as every recalculation must leave them.
void expectChain(const WaypointsModule& m) {
    const auto& list = m.Waypoints();
    // The checks below use front and back, which an empty list does not have. A failure here
    // leaves only this helper; the calling test goes on.
    ASSERT_FALSE(list.empty());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(static_cast<int>(i), list[i]->Number);
        EXPECT_EQ(std::to_string(i), list[i]->ToString());
        // The outer links of the first and last waypoint depend on looping and are checked further
        // down.
        if (i + 1 < list.size()) {
            EXPECT_EQ(list[i + 1], list[i]->Next);
        }
        if (i > 0) {
            EXPECT_EQ(list[i - 1], list[i]->Previous);
            // Distances add up along straight lines between waypoints, not along the curve of the
            // spline.
            EXPECT_FLOAT_EQ(list[i - 1]->DistancePosition + Vector3::distance(list[i - 1]->Position, list[i]->Position),
                            list[i]->DistancePosition);
        }
    }
    EXPECT_EQ(0.0f, list.front()->DistancePosition);
    EXPECT_EQ(list.front(), m.First());
    EXPECT_EQ(list.back(), m.Last());
    const float closing = Vector3::distance(list.back()->Position, list.front()->Position);
    if (m.Looped()) {
        EXPECT_EQ(list.back(), list.front()->Previous);
        EXPECT_EQ(list.front(), list.back()->Next);
        // The closing side counts towards the length but belongs to no waypoint's distance. Four
        // waypoints on the corners of a square of side 20 would stand at 0, 20, 40 and 60 with a
        // length of 80; left open, the length would be 60.
        EXPECT_FLOAT_EQ(list.back()->DistancePosition + closing, m.PathLength());
    } else {
        EXPECT_FALSE(list.front()->Previous);
        EXPECT_FALSE(list.back()->Next);
        EXPECT_FLOAT_EQ(list.back()->DistancePosition, m.PathLength());
    }
}

class WaypointCount : public ::testing::TestWithParam<std::pair<int, int>> {};

// The number is held to 2..100, and the module's own setting is changed to match, so a reader of
// WaypointsNumber sees the real count and not the requested one. With 500 requested both are 100.
TEST_P(WaypointCount, IsClampedAndWrittenBack) {
    const auto [requested, clamped] = GetParam();
    for (bool loop : {false, true}) {
        kb::test::TestWorld w;
        w.load(splinetest::sceneText(path(kSquare, loop, requested)));
        const WaypointsModule& m = *w.component<SplineFormer>("Road").WaypointsModule;
        EXPECT_EQ(clamped, m.WaypointsNumber);
        EXPECT_EQ(static_cast<size_t>(clamped), m.Waypoints().size());
        expectChain(m);
    }
}
// Each limit is tried from outside and exactly on it, with 37 as a value that must pass unchanged.
INSTANTIATE_TEST_SUITE_P(Counts, WaypointCount,
                         ::testing::Values(std::make_pair(0, 2), std::make_pair(1, 2), std::make_pair(2, 2),
                                           std::make_pair(37, 37), std::make_pair(100, 100), std::make_pair(500, 100)));

TEST(WaypointSamplingTest, AClosedSplineMakesARingWithoutItsRepeatedEnd) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(path(kSquare, true, 4)));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    const WaypointsModule& m = *sf.WaypointsModule;
    ASSERT_EQ(4u, m.Waypoints().size());
    EXPECT_TRUE(m.Looped());
    // Sampled at five points; the fifth, back on the first, is dropped.
    const auto points = sf.GetSplinePoints(5);
    for (size_t i = 0; i < 4; ++i) expectNear(points[i], m.Waypoints()[i]->Position);
    // The last waypoint stops short of the full length because the side back to the first still
    // follows. Were the repeated end kept, that side would have no length and the two would be
    // equal.
    EXPECT_LT(m.Waypoints()[3]->DistancePosition, m.PathLength());
    expectChain(m);
}

TEST(WaypointSamplingTest, AnOpenSplineLoopedByItsModuleLeavesOutTheEndPoint) {
    splinetest::SplineSpec s = path({{0, 0, 0}, {30, 0, 0}, {30, 0, 30}}, false, 6);
    s.waypointsLoop = true;
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(s));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    const WaypointsModule& m = *sf.WaypointsModule;
    ASSERT_EQ(6u, m.Waypoints().size());
    EXPECT_TRUE(m.Looped());
    // The open end is far from the start, so a waypoint left on it would show up as a distance
    // near 0.
    const Vector3 end = sf.GetSplinePoints(1)[0];
    for (const auto& wp : m.Waypoints()) EXPECT_GT(Vector3::distance(end, wp->Position), 1.0f);
    // Six waypoints come from seven samples, numbered 0 to 6. Sample 6 is the end and is dropped,
    // which leaves sample 5 for the last waypoint; sampling at six points would give a different
    // spacing.
    expectNear(sf.GetSplinePoints(7)[5], m.Waypoints()[5]->Position);
    expectChain(m);
}

TEST(WaypointSamplingTest, TheShiftIsInThePathsOwnFrame) {
    splinetest::SplineSpec s = path({{0, 0, 0}, {0, 0, 40}}, false, 5);
    s.waypointsShift = {1, 0, 0};
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(s));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    // Asking for as many points as there are waypoints makes index i the same place in both lists,
    // so the shift is the only difference.
    const auto points = sf.GetSplinePoints(5);
    const auto& list = sf.WaypointsModule->Waypoints();
    ASSERT_EQ(5u, list.size());
    // Along +z, x to the right of the path is world +x; the last waypoint takes its predecessor's direction.
    for (size_t i = 0; i < 5; ++i) expectNear(points[i] + Vector3{1, 0, 0}, list[i]->Position);

    // Running the other way, right is world -x.
    splinetest::SplineSpec back = path({{0, 0, 40}, {0, 0, 0}}, false, 3);
    // The height is added to show that only the sideways part turns with the direction: {1, 2, 0}
    // becomes {-1, 2, 0} in the world.
    back.waypointsShift = {1, 2, 0};
    kb::test::TestWorld w2;
    w2.load(splinetest::sceneText(back));
    SplineFormer& sf2 = w2.component<SplineFormer>("Road");
    const auto points2 = sf2.GetSplinePoints(3);
    for (size_t i = 0; i < 3; ++i)
        expectNear(points2[i] + Vector3{-1, 2, 0}, sf2.WaypointsModule->Waypoints()[i]->Position);
}

TEST(WaypointSamplingTest, WaypointsKeepTheirIdentityAcrossResampling) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(path(kSquare, false, 10)));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    WaypointsModule& m = *sf.WaypointsModule;
    // A copy of the list, not a reference. It keeps the ten original waypoints alive after the
    // module has let go of some of them.
    const auto ten = m.Waypoints();
    // A rider holding a waypoint keeps a live one, at the new position of its index.
    const std::shared_ptr<Waypoint> held = ten[3];
    m.WaypointsNumber = 5;
    sf.InvalidateMesh();
    w.step();
    ASSERT_EQ(5u, m.Waypoints().size());
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(ten[i], m.Waypoints()[i]);
    // Waypoint 4 used to link to 5. When the list shrinks, that link must be cut, or a walk along
    // Next would run on into waypoints that are no longer part of the path.
    EXPECT_FALSE(m.Waypoints()[4]->Next);
    expectNear(sf.GetSplinePoints(5)[3], held->Position);
    m.WaypointsNumber = 8;
    sf.InvalidateMesh();
    w.step();
    ASSERT_EQ(8u, m.Waypoints().size());
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(ten[i], m.Waypoints()[i]);
    // Waypoints dropped by the shrinking are not taken up again. The old ones still live in the
    // copy, so their addresses cannot be reused and differing pointers do mean new objects.
    for (size_t i = 5; i < 8; ++i) EXPECT_NE(ten[i], m.Waypoints()[i]);
    expectChain(m);
}

TEST(WaypointSamplingTest, ADisabledModuleHoldsNoWaypoints) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(path(kSquare, true, 6)));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    WaypointsModule& m = *sf.WaypointsModule;
    ASSERT_EQ(6u, m.Waypoints().size());
    // Kept from before the change, since the module is expected to go on reporting this length
    // with its list empty. Code that needs waypoints must therefore look at the list, not at the
    // length or the loop flag.
    const float length = m.PathLength();
    m.Enabled = false;
    sf.InvalidateMesh();
    w.step();
    EXPECT_TRUE(m.Waypoints().empty());
    // The rest stays as the last recalculation left it.
    EXPECT_EQ(length, m.PathLength());
    EXPECT_TRUE(m.Looped());
}

}  // namespace
