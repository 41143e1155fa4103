// Closest waypoints, index and distance normalisation, pairs and points at a distance.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/waypoints/PathFixtures.h"

using kb::Vector3;
using pathtest::setPath;

namespace {

// Checks the lookups that turn an index, a point, a path distance or a fraction of the path into
// waypoints or a place. The table-driven tests give hand-made modules an exact path through
// setPath, one looped and one open, and run each case on the module its loop flag picks. The rule
// they share is that a loop wraps values lying outside the path, while an open path clamps them to
// its ends. Paths that are empty or have no length, and pairs with a missing side, are covered as
// well.
struct IndexCase {
    bool loop;
    int index;
    int expected;
};

TEST(PathQueries, WaypointIndexWrapsOnALoopAndClampsOnAnOpenPath) {
    WaypointsModule loop, open;
    setPath(loop, pathtest::ring(10, 5.0f), true);
    setPath(open, pathtest::straight(10), false);
    // On ten waypoints -11 needs more than one lap added: -11 + 20 = 9, where adding 10 once would
    // leave -1. Likewise 25 - 20 = 5. The open path sends such input to its nearer end, so -500
    // gives 0 and 10 gives 9.
    const IndexCase cases[] = {{true, -1, 9},  {true, 10, 0},  {true, -11, 9}, {true, 0, 0},  {true, 25, 5},
                               {true, -10, 0}, {false, -1, 0}, {false, 10, 9}, {false, 4, 4}, {false, -500, 0}};
    for (const IndexCase& c : cases)
        EXPECT_EQ((c.loop ? loop : open).NormalizeWaypointIndex(c.index), c.expected)
            << (c.loop ? "loop " : "open ") << c.index;
}

// Both bounds are inclusive and may lie outside the path. A minimum above the maximum is an empty
// window and gives null on either kind of path; it is not read as a window running across the
// start of a loop.
struct WindowCase {
    bool loop;
    int minIndex, maxIndex;
    std::string expected;  // number of the winner or "null"
};

TEST(PathQueries, ClosestWaypointScansTheWindowAndTheFirstOfEqualsWins) {
    // Four waypoints at distance 1 from the origin, so every one ties for the origin.
    const std::vector<Vector3> cross = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    WaypointsModule loop, open;
    setPath(loop, cross, true);
    setPath(open, cross, false);
    const WindowCase cases[] = {
        {true, -1, 1, "3"},                                             // 3, 0, 1 in that order
        {true, 0, 3, "0"},     {true, 1, 2, "1"},   {true, 5, 7, "1"},  // wrapped: 1, 2, 3
        {true, 2, 1, "null"},  {false, -1, 1, "0"},                     // clamped to 0..1
        {false, 5, 7, "3"},                                             // clamped to 3..3
        {false, 2, 1, "null"},
    };
    for (const WindowCase& c : cases)
        EXPECT_EQ(pathtest::text((c.loop ? loop : open).GetClosestWaypoint(Vector3::zero(), c.minIndex, c.maxIndex)),
                  c.expected)
            << (c.loop ? "loop " : "open ") << c.minIndex << ".." << c.maxIndex;

    // Off the tie, the nearest one wins wherever it is in the window.
    EXPECT_EQ(pathtest::text(loop.GetClosestWaypoint(Vector3(0.1f, 0, -0.9f))), "3");
    // Waypoint 3 is nearest at about 0.14 but lies outside 0..1, so waypoint 0 at about 1.27 beats
    // waypoint 1 at about 1.90.
    EXPECT_EQ(pathtest::text(loop.GetClosestWaypoint(Vector3(0.1f, 0, -0.9f), 0, 1)), "0");
}

struct DistanceCase {
    bool loop;
    float distance;
    std::string pair;
    Vector3 point;
};

TEST(PathQueries, DistancesWrapOnALoopAndClampOnAnOpenPath) {
    // Open: 0, 10, .. 50 along x (length 50). Loop: a 15 x 10 rectangle (length 50, closing side 10 long).
    WaypointsModule open, loop;
    setPath(open, pathtest::straight(6), false);
    setPath(loop, {{0, 0, 0}, {15, 0, 0}, {15, 0, 10}, {0, 0, 10}}, true);
    ASSERT_FLOAT_EQ(open.PathLength(), 50.0f);
    ASSERT_FLOAT_EQ(loop.PathLength(), 50.0f);
    // The loop's waypoints sit at 0, 15, 25 and 40, and the closing side runs from 40 to 50. So
    // 42.5 is 2.5 past waypoint 3, at z = 10 - 2.5 = 7.5, and -105 + 3 * 50 = 45 is 5 past it, at
    // z = 5.
    const DistanceCase cases[] = {
        {false, -5, "{0;1}", {0, 0, 0}},     {false, 0, "{0;1}", {0, 0, 0}},
        {false, 25, "{2;3}", {25, 0, 0}},    {false, 30, "{3;4}", {30, 0, 0}},  // on a waypoint: it is Behind
        {false, 50, "{5;null}", {50, 0, 0}}, {false, 60, "{5;null}", {50, 0, 0}},
        {true, -5, "{3;0}", {0, 0, 5}},  // 45: on the closing side
        {true, 60, "{0;1}", {10, 0, 0}},     {true, 50, "{0;1}", {0, 0, 0}},
        {true, 15, "{1;2}", {15, 0, 0}},     {true, 42.5f, "{3;0}", {0, 0, 7.5f}},
        {true, -105, "{3;0}", {0, 0, 5}},  // several laps back
    };
    for (const DistanceCase& c : cases) {
        const WaypointsModule& m = c.loop ? loop : open;
        EXPECT_EQ(m.GetWaypointsAtDistance(c.distance).ToString(), c.pair)
            << (c.loop ? "loop " : "open ") << c.distance;
        const Vector3 p = m.GetPointAtDistance(c.distance);
        EXPECT_NEAR(p.x, c.point.x, 1e-4f) << c.distance;
        EXPECT_NEAR(p.z, c.point.z, 1e-4f) << c.distance;
    }
}

TEST(PathQueries, PartIsAFractionOfThePathLengthAndIsNotClamped) {
    WaypointsModule m;
    setPath(m, pathtest::straight(9), false);  // length 80
    EXPECT_EQ(m.GetWaypointsAtPart(0.5f).ToString(), m.GetWaypointsAtDistance(40).ToString());
    // 0.3 of 80 is 24, between waypoint 2 at 20 and waypoint 3 at 30.
    EXPECT_EQ(m.GetWaypointsAtPart(0.3f).ToString(), "{2;3}");
    EXPECT_EQ(m.GetWaypointsAtPart(1.5f).ToString(), "{8;null}");
    setPath(m, pathtest::straight(9), true);  // length 160 with the way back
    // 1.25 of 160 is 200, which wraps to 40. Had the part been cut to 1 first, the answer would be
    // the start of the loop, so this check tells the two apart.
    EXPECT_EQ(m.GetWaypointsAtPart(1.25f).ToString(), m.GetWaypointsAtDistance(40).ToString());
}

TEST(PathQueries, EmptyPathAnswersNothingAndNeverFails) {
    WaypointsModule m;
    EXPECT_EQ(m.GetClosestWaypoint(Vector3(1, 2, 3)), nullptr);
    EXPECT_EQ(m.GetClosestWaypoint(Vector3(1, 2, 3), -5, 5), nullptr);
    EXPECT_EQ(m.GetWaypointsAtDistance(3).ToString(), "{null;null}");
    EXPECT_EQ(m.GetWaypointsAtPart(0.5f).ToString(), "{null;null}");
    // The fallbacks are ordinary values, the origin and 0, so a caller who must tell them from
    // real answers has to check for waypoints itself.
    EXPECT_EQ(m.GetPointAtDistance(3), Vector3::zero());
    EXPECT_EQ(m.GetDistanceAtPoint(Vector3(4, 0, 0)), 0.0f);
}

TEST(PathQueries, ALoopOfNoLengthGivesItsOnePlace) {
    // All waypoints at one place (a spline whose nodes coincide): no NaN from wrapping by a length of 0.
    WaypointsModule m;
    setPath(m, {{2, 0, 2}, {2, 0, 2}, {2, 0, 2}}, true);
    EXPECT_EQ(m.GetPointAtDistance(7.0f), Vector3(2, 0, 2));
    EXPECT_EQ(m.GetPointAtDistance(-7.0f), Vector3(2, 0, 2));
}

TEST(WaypointPairTest, TextClosestAndDistance) {
    WaypointsModule m;
    setPath(m, pathtest::straight(9), false);
    const auto& w = m.Waypoints();
    EXPECT_EQ(WaypointPair().ToString(), "{null;null}");
    EXPECT_EQ(WaypointPair(w[7], nullptr).ToString(), "{7;null}");
    EXPECT_EQ(WaypointPair(nullptr, w[0]).ToString(), "{null;0}");
    EXPECT_EQ(WaypointPair(w[3], w[4]).ToString(), "{3;4}");

    const WaypointPair pair(w[3], w[4]);
    EXPECT_FLOAT_EQ(pair.DistanceBetween(), 10.0f);
    EXPECT_EQ(pair.GetClosest(Vector3(31, 0, 0)), w[3]);
    EXPECT_EQ(pair.GetClosest(Vector3(35, 0, 0)), w[4]);  // equal distances: InFront
    // A missing side is passed over whatever the distance; null comes back only when both sides
    // are missing.
    EXPECT_EQ(WaypointPair(nullptr, w[4]).GetClosest(Vector3::zero()), w[4]);
    EXPECT_EQ(WaypointPair(w[3], nullptr).GetClosest(Vector3::zero()), w[3]);
    EXPECT_EQ(WaypointPair().GetClosest(Vector3::zero()), nullptr);
    // The distance needs both sides, so half a pair throws where GetClosest still answers.
    EXPECT_THROW(WaypointPair(w[3], nullptr).DistanceBetween(), std::logic_error);
}

}  // namespace
