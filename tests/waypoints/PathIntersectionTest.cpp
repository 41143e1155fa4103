// The nearest path point of a position, tracked from answer to answer: segments, laps and wrong way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "tests/waypoints/PathFixtures.h"

using kb::Vector3;
using pathtest::setPath;

namespace {

// Compares each component on its own; the text names the failing case.
void expectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// One position and the full answer expected for it. projection is measured from the pair's first
// waypoint, and pathDirection is the whole segment vector, not a unit vector.
struct PlaceCase {
    const char* what;
    Vector3 position;
    const char* pair;
    int closest;
    float pathDistance, distanceToPath;
    Vector3 closestPoint, projection, pathDirection;
};

TEST(PathIntersection, NearestPointOnAnOpenPathWithoutHistory) {
    WaypointsModule m;
    setPath(m, pathtest::straight(6), false);  // 0, 10, .. 50 along x
    // For {35, 0, 2} the segment runs from 30 to 40: the projection is 5 long, the path distance
    // 30 + 5 = 35 and the offset 2. Waypoints 3 and 4 are equally near, and the lower one is
    // expected. Past either end the answer falls back to the end waypoint, so {60, 0, 3} is
    // sqrt(10 * 10 + 3 * 3) away, and with no next waypoint its direction is zero.
    const PlaceCase cases[] = {
        {"on waypoint 2", {20, 0, 0}, "{2;3}", 2, 20, 0, {20, 0, 0}, {0, 0, 0}, {10, 0, 0}},
        {"beside segment 3-4", {35, 0, 2}, "{3;4}", 3, 35, 2, {35, 0, 0}, {5, 0, 0}, {10, 0, 0}},
        {"beside segment 0-1", {2, 0, -3}, "{0;1}", 0, 2, 3, {2, 0, 0}, {2, 0, 0}, {10, 0, 0}},
        {"beyond the end", {60, 0, 3}, "{5;null}", 5, 50, std::sqrt(109.0f), {50, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"before the start", {-5, 0, 1}, "{0;1}", 0, 0, std::sqrt(26.0f), {0, 0, 0}, {0, 0, 0}, {10, 0, 0}},
    };
    for (const PlaceCase& c : cases) {
        // A null waypoint and an empty pair mean no history, so the search covers the whole path.
        const PathIntersectionData d = m.GetPathIntersectionData(c.position, nullptr, WaypointPair());
        EXPECT_EQ(d.Waypoints.ToString(), c.pair) << c.what;
        EXPECT_EQ(pathtest::text(d.ClosestWaypoint), std::to_string(c.closest)) << c.what;
        EXPECT_NEAR(d.PathDistance, c.pathDistance, 1e-4f) << c.what;
        EXPECT_NEAR(d.DistanceToPath, c.distanceToPath, 1e-4f) << c.what;
        expectNear(d.ClosestPoint, c.closestPoint, c.what);
        expectNear(d.Projection, c.projection, c.what);
        expectNear(d.PathDirection, c.pathDirection, c.what);
        expectNear(d.VectorToPath, c.closestPoint - c.position, c.what);
        // Skipped for answers that lie on a waypoint, where the vector need not be perpendicular:
        // before the start it is (5, 0, -1) against a direction of (10, 0, 0).
        if (c.projection.sqrMagnitude() > 0) {  // on a segment: straight across it
            EXPECT_NEAR(Vector3::dot(d.VectorToPath, d.PathDirection), 0.0f, 1e-3f) << c.what;
        }
        EXPECT_EQ(d.LoopIncrement, 0) << c.what;
        EXPECT_FALSE(d.WrongWay) << c.what;
    }
}

TEST(PathIntersection, DistanceAtAWaypointIsItsPathDistance) {
    WaypointsModule m;
    for (bool loop : {false, true}) {
        setPath(m, pathtest::ring(12, 7.0f), loop);
        for (const auto& w : m.Waypoints())
            EXPECT_EQ(m.GetDistanceAtPoint(w->Position), w->DistancePosition) << "waypoint " << w->Number;
    }
}

// Positions on a ring of radius 10 (inside it a little), by angle in degrees.
Vector3 onRing(float degrees) {
    const float a = degrees * kb::math::Deg2Rad;
    return {9.5f * std::cos(a), 0.0f, 9.5f * std::sin(a)};
}

TEST(PathIntersection, CrossingWaypointZeroCountsLapsBothWays) {
    WaypointsModule m;
    setPath(m, pathtest::ring(8, 10.0f), true);  // waypoint k at 45 k degrees
    PathIntersectionData d;
    struct Step {
        float degrees;
        const char* pair;
        int increment;
    };
    // A lap is counted when the pair's front waypoint changes from 0 to 1, and taken back when it
    // changes from 1 to 0. The first query has no previous pair and so counts nothing, and moving
    // within {7;0} or {0;1} counts nothing either.
    const Step steps[] = {
        {-20, "{7;0}", 0},  {20, "{0;1}", 1},   // forwards over waypoint 0
        {-20, "{7;0}", -1}, {-10, "{7;0}", 0},  // and back
        {10, "{0;1}", 1},   {30, "{0;1}", 0},  {60, "{1;2}", 0},
    };
    for (const Step& s : steps) {
        d = m.GetPathIntersectionData(onRing(s.degrees), d);
        EXPECT_EQ(d.Waypoints.ToString(), s.pair) << s.degrees;
        EXPECT_EQ(d.LoopIncrement, s.increment) << s.degrees;
    }

    // Twice round forwards, then three times backwards, in small steps.
    int laps = 0;
    d = m.GetPathIntersectionData(onRing(5), nullptr, WaypointPair());
    float a = 5;
    // Each answer is the history of the next query. Steps of 7 degrees against a spacing of 45
    // keep the closest waypoint within reach of the one-index window. The last query is at 5 + 105
    // * 7 = 740 degrees, past 360 and 720, hence two laps.
    for (; a + 7 <= 740; a += 7) laps += (d = m.GetPathIntersectionData(onRing(a + 7), d)).LoopIncrement;
    EXPECT_EQ(laps, 2);  // 733 degrees
    // Runs down from 740 to -352 degrees, back over 720, 360 and 0 but short of -360: three laps
    // off the two gives -1.
    for (; a - 7 >= -355; a -= 7) laps += (d = m.GetPathIntersectionData(onRing(a - 7), d)).LoopIncrement;
    EXPECT_EQ(laps, -1);
}

TEST(PathIntersection, OpenPathNeverCountsALap) {
    WaypointsModule m;
    setPath(m, pathtest::ring(8, 10.0f), false);
    PathIntersectionData d;
    // The sweep goes past waypoint 0's angle twice. On an open path the search window stops at the
    // ends instead of wrapping, so a record at waypoint 7 cannot step on to waypoint 0.
    for (float a = -30; a <= 400; a += 5) {
        d = m.GetPathIntersectionData(onRing(a), d);
        EXPECT_EQ(d.LoopIncrement, 0) << a;
    }
}

TEST(PathIntersection, WrongWayHoldsForTheOneUpdateThatMovesBackPastAWaypoint) {
    WaypointsModule m;
    setPath(m, pathtest::straight(10), false);
    PathIntersectionData d;
    struct Step {
        float x;
        const char* pair;
        bool wrongWay;
    };
    // Wrong way means that the previous pair's rear waypoint is now the front one. From 56 to 45
    // the pair goes from {5;6} to {4;5}, and 5 changes from rear to front. At 44 the pair is
    // unchanged, so the flag clears although the position still moves backwards.
    const Step steps[] = {{56, "{5;6}", false}, {45, "{4;5}", true},  {44, "{4;5}", false},
                          {43, "{4;5}", false}, {52, "{5;6}", false}, {48, "{4;5}", true}};
    for (const Step& s : steps) {
        d = m.GetPathIntersectionData(Vector3(s.x, 0, 1), d);
        EXPECT_EQ(d.Waypoints.ToString(), s.pair) << s.x;
        EXPECT_EQ(d.WrongWay, s.wrongWay) << s.x;
    }
}

TEST(PathIntersection, HistoryMovesTheClosestWaypointOneIndexPerQuery) {
    WaypointsModule m;
    setPath(m, pathtest::straight(10), false);
    PathIntersectionData d = m.GetPathIntersectionData(Vector3(20, 0, 1), nullptr, WaypointPair());
    ASSERT_EQ(d.ClosestWaypoint->Number, 2);
    // The position jumps from 20 to 50 at once, but a query with history looks only one index to
    // either side of the last closest waypoint. It therefore needs three queries to reach waypoint
    // 5, and then stays there.
    for (int expected : {3, 4, 5, 5}) {
        d = m.GetPathIntersectionData(Vector3(50, 0, 1), d);
        EXPECT_EQ(d.ClosestWaypoint->Number, expected);
    }
    EXPECT_FLOAT_EQ(d.PathDistance, 50.0f);
}

TEST(PathIntersection, ARecordFromALongerPathStaysUsable) {
    // The record holds waypoint 9; the path is then resampled with 5 waypoints.
    for (bool loop : {false, true}) {
        WaypointsModule m;
        setPath(m, pathtest::straight(10), loop);
        PathIntersectionData d = m.GetPathIntersectionData(Vector3(90, 0, 1), nullptr, WaypointPair());
        ASSERT_EQ(d.ClosestWaypoint->Number, 9);
        setPath(m, pathtest::straight(5, 20.0f), loop);
        // Several queries, because the record has to work its way back. On the open path the
        // window 8 to 10 is clamped to waypoint 4 alone, and only the next query can make waypoint
        // 3, at distance 60, the closest.
        for (int i = 0; i < 6; ++i) d = m.GetPathIntersectionData(Vector3(60, 0, 1), d);
        EXPECT_EQ(d.Waypoints.ToString(), "{3;4}") << (loop ? "loop" : "open");
        EXPECT_FLOAT_EQ(d.PathDistance, 60.0f);
    }
}

TEST(PathIntersection, EmptyPathGivesTheDefaultRecord) {
    WaypointsModule m;
    WaypointsModule full;
    setPath(full, pathtest::straight(4), false);
    PathIntersectionData tracked = full.GetPathIntersectionData(Vector3(15, 0, 1), nullptr, WaypointPair());
    // The history passed in is a filled record from another path; none of it may show up in the
    // answer.
    const PathIntersectionData d = m.GetPathIntersectionData(Vector3(15, 0, 1), tracked);
    EXPECT_EQ(d.Waypoints.Behind, nullptr);
    EXPECT_EQ(d.Waypoints.InFront, nullptr);
    EXPECT_EQ(d.ClosestWaypoint, nullptr);
    EXPECT_EQ(d.ClosestPoint, Vector3::zero());
    EXPECT_EQ(d.PathDistance, 0.0f);
    EXPECT_EQ(d.DistanceToPath, 0.0f);
    EXPECT_EQ(d.Projection, Vector3::zero());
    EXPECT_EQ(d.VectorToPath, Vector3::zero());
    EXPECT_EQ(d.PathDirection, Vector3::zero());
    EXPECT_EQ(d.LoopIncrement, 0);
    EXPECT_FALSE(d.WrongWay);
    // The in-place form must clear the old values in the record, not leave it as it was.
    m.UpdatePathIntersectionData(Vector3(15, 0, 1), tracked);
    EXPECT_EQ(tracked.ToString(), d.ToString());
}

TEST(PathIntersection, InPlaceUpdateAnswersAsTheQueryDoes) {
    std::mt19937 rng(7);
    // Steps average one degree forwards but often go back, so over 2000 steps the position makes
    // several turns and also retreats over waypoints.
    std::uniform_real_distribution<float> step(-4.0f, 6.0f), side(-3.0f, 3.0f);
    for (bool loop : {false, true}) {
        WaypointsModule m;
        setPath(m, pathtest::ring(20, 30.0f), loop);
        PathIntersectionData byValue, inPlace;
        float angle = 0.0f;
        for (int i = 0; i < 2000; ++i) {
            angle += step(rng);
            const float a = angle * kb::math::Deg2Rad;
            const float r = 30.0f + side(rng);
            const Vector3 p(r * std::cos(a), side(rng), r * std::sin(a));
            byValue = m.GetPathIntersectionData(p, byValue);
            m.UpdatePathIntersectionData(p, inPlace);
            // The text rounds its numbers and leaves out the lap and wrong-way fields, so
            // pointers, path distance and those fields are compared exactly below.
            ASSERT_EQ(inPlace.ToString(), byValue.ToString()) << i;
            ASSERT_EQ(inPlace.Waypoints.Behind, byValue.Waypoints.Behind) << i;
            ASSERT_EQ(inPlace.Waypoints.InFront, byValue.Waypoints.InFront) << i;
            ASSERT_EQ(inPlace.ClosestWaypoint, byValue.ClosestWaypoint) << i;
            ASSERT_EQ(inPlace.PathDistance, byValue.PathDistance) << i;
            ASSERT_EQ(inPlace.LoopIncrement, byValue.LoopIncrement) << i;
            ASSERT_EQ(inPlace.WrongWay, byValue.WrongWay) << i;
        }
    }
}

// The intersection as written: index windows, lengths compared as lengths. The fast query must give the same
// bits.
PathIntersectionData reference(const WaypointsModule& m, const Vector3& P, const std::shared_ptr<Waypoint>& previous,
                               const WaypointPair& previousPair) {
    PathIntersectionData d;
    const auto& list = m.Waypoints();
    const int n = static_cast<int>(list.size());
    if (n == 0) return d;
    // With a previous waypoint only it and its two neighbours are candidates; without one, the
    // whole list.
    int lo = previous ? previous->Number - 1 : 0, hi = previous ? previous->Number + 1 : n - 1;
    // An open path cuts the window off at its ends. On a loop the bounds may run outside the list
    // and are wrapped when used: with 8 waypoints and 0 as the previous one, -1 to 1 means 7, 0,
    // 1.
    if (!m.Looped()) lo = std::clamp(lo, 0, n - 1), hi = std::clamp(hi, 0, n - 1);
    std::shared_ptr<Waypoint> c;
    float best = 3.4028235e38f;
    for (int i = lo; i <= hi; ++i) {
        const auto& w = list[static_cast<size_t>(m.NormalizeWaypointIndex(i))];
        const Vector3 v = w->Position - P;
        // The brackets fix the order of the additions. Float sums depend on it, and the results
        // are compared bit for bit.
        const float sq = (v.x * v.x + v.y * v.y) + v.z * v.z;
        // Strictly less, so on a tie the first candidate in window order wins.
        if (sq < best) best = sq, c = w;
    }
    // Starts with the closest waypoint itself as the answer; the segment loop replaces it only
    // with something strictly nearer.
    d.ClosestWaypoint = c;
    d.ClosestPoint = c->Position;
    d.VectorToPath = c->Position - P;
    d.DistanceToPath = d.VectorToPath.magnitude();
    d.PathDistance = c->DistancePosition;
    d.Waypoints = WaypointPair(c, c->Next);
    d.PathDirection = c->Next ? c->Next->Position - c->Position : Vector3::zero();
    int first = c->Number - 1, last = c->Number + 1;
    // Segment i starts at waypoint i. The last waypoint of an open path has no Next, so n - 2 is
    // the highest segment the loop may dereference.
    if (!m.Looped()) first = std::clamp(first, 0, n - 2), last = std::clamp(last, 0, n - 2);
    for (int i = first; i <= last && n >= 2; ++i) {
        const auto& w = list[static_cast<size_t>(m.NormalizeWaypointIndex(i))];
        const Vector3 seg = w->Next->Position - w->Position;
        const Vector3 rel = P - w->Position;
        const Vector3 proj =
            seg.sqrMagnitude() == 0 ? Vector3::zero() : seg * Vector3::dot(rel, seg) / seg.sqrMagnitude();
        // Drops projections beyond either end of the segment. For a segment from 30 to 40, a
        // position at 45 projects to 15, and 225 > 100; one at 28 projects to -2, which gives a
        // negative dot product.
        if (proj.sqrMagnitude() > seg.sqrMagnitude() || Vector3::dot(proj, seg) < 0) continue;
        const Vector3 toPath = proj - rel;
        // At equal distance the earlier answer stays. Exactly on a waypoint the distance is
        // already 0, so no segment can replace it and its stored path distance is returned
        // unchanged.
        if (!(toPath.magnitude() < d.DistanceToPath)) continue;
        d.VectorToPath = toPath;
        d.ClosestPoint = w->Position + proj;
        d.PathDistance = w->DistancePosition + proj.magnitude();
        d.DistanceToPath = toPath.magnitude();
        d.Waypoints = WaypointPair(w, w->Next);
        d.PathDirection = seg;
        d.Projection = proj;
    }
    const Waypoint* inFront = d.Waypoints.InFront.get();
    // Judged by the front waypoints alone. On an open path no waypoint has waypoint 0 as its Next,
    // so neither branch can apply.
    if (previousPair.InFront == list[0] && inFront == list[1].get())
        d.LoopIncrement = 1;
    else if (previousPair.InFront == list[1] && inFront == list[0].get())
        d.LoopIncrement = -1;
    // The null check matters at the end of an open path: without history, an empty rear and a null
    // front would otherwise compare equal and report wrong way.
    d.WrongWay = previousPair.Behind && previousPair.Behind.get() == inFront;
    return d;
}

// Stricter than ==, as it tells 0.0 from -0.0, while a NaN with the same bits counts as equal.
bool sameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PathIntersection, FastQueryGivesTheBitsOfTheWrittenAlgorithm) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int n : {2, 3, 5, 17, 100}) {
        for (bool loop : {false, true}) {
            // A bumpy ring with some waypoints doubled (segments of no length) and a straight run.
            std::vector<Vector3> points = pathtest::ring(n, 20.0f);
            for (Vector3& p : points) p += Vector3(unit(rng), unit(rng) * 0.5f, unit(rng));
            // Gives segment 1 zero length, which exercises the branch that avoids dividing by
            // zero.
            if (n > 4) points[2] = points[1];
            if (n > 10) points[7] = Vector3(std::round(points[7].x), 0, std::round(points[7].z));
            WaypointsModule m;
            setPath(m, points, loop);
            PathIntersectionData tracked, expected;
            float angle = 0;
            for (int i = 0; i < 3000; ++i) {
                // Moves between -2 and +4 degrees, one forwards on average, so 3000 steps go round
                // about eight times with many short reversals.
                angle += 3.0f * unit(rng) + 1.0f;
                const float a = angle * kb::math::Deg2Rad;
                const float r = 20.0f + 4.0f * unit(rng);
                // Now and then exactly on a waypoint or a segment's middle.
                Vector3 p(r * std::cos(a), unit(rng), r * std::sin(a));
                if (i % 97 == 0) p = points[static_cast<size_t>(i) % points.size()];
                // Comes after the waypoint case and overrides it when both apply, as at step 0
                // with more than two waypoints.
                if (i % 89 == 0 && n > 2) p = (points[0] + points[1]) * 0.5f;
                const bool history = i % 500 != 0;
                // Every 500th step both records are reset, so the tracked query also starts from a
                // search of the whole path.
                if (!history) tracked = expected = PathIntersectionData();
                // The reference follows its own history, never the tracked record's, so a wrong
                // answer cannot carry over into the expected one. It returns by value, so the old
                // waypoint and pair are read before the assignment replaces them.
                expected = reference(m, p, expected.ClosestWaypoint, expected.Waypoints);
                m.UpdatePathIntersectionData(p, tracked);
                const PathIntersectionData byValue = m.GetPathIntersectionData(p, nullptr, WaypointPair());
                SCOPED_TRACE(::testing::Message() << "n " << n << (loop ? " loop" : " open") << " step " << i);
                ASSERT_EQ(tracked.Waypoints.Behind, expected.Waypoints.Behind);
                ASSERT_EQ(tracked.Waypoints.InFront, expected.Waypoints.InFront);
                ASSERT_EQ(tracked.ClosestWaypoint, expected.ClosestWaypoint);
                ASSERT_TRUE(sameBits(tracked.ClosestPoint, expected.ClosestPoint));
                ASSERT_EQ(std::memcmp(&tracked.PathDistance, &expected.PathDistance, sizeof(float)), 0);
                ASSERT_EQ(std::memcmp(&tracked.DistanceToPath, &expected.DistanceToPath, sizeof(float)), 0);
                ASSERT_TRUE(sameBits(tracked.Projection, expected.Projection));
                ASSERT_TRUE(sameBits(tracked.VectorToPath, expected.VectorToPath));
                ASSERT_TRUE(sameBits(tracked.PathDirection, expected.PathDirection));
                ASSERT_EQ(tracked.LoopIncrement, expected.LoopIncrement);
                ASSERT_EQ(tracked.WrongWay, expected.WrongWay);
                ASSERT_EQ(m.GetDistanceAtPoint(p), reference(m, p, nullptr, WaypointPair()).PathDistance);
                ASSERT_EQ(byValue.ToString(), reference(m, p, nullptr, WaypointPair()).ToString());
            }
        }
    }
}

TEST(PathIntersection, APositionOfNaNStillGetsAWaypoint) {
    WaypointsModule m;
    setPath(m, pathtest::straight(5), true);
    const Vector3 nan(std::nanf(""), 0, 0);
    PathIntersectionData d = m.GetPathIntersectionData(nan, nullptr, WaypointPair());
    // Comparisons with NaN are false, so no candidate ever counts as nearer. The record must still
    // name a waypoint, with or without history, since the next query starts from it.
    EXPECT_NE(d.ClosestWaypoint, nullptr);
    m.UpdatePathIntersectionData(Vector3(20, 0, 1), d);
    m.UpdatePathIntersectionData(nan, d);
    EXPECT_NE(d.ClosestWaypoint, nullptr);
}

TEST(PathIntersectionText, SevenLinesWithTheirNumberFormats) {
    EXPECT_EQ(PathIntersectionData().ToString(),
              "Waypoints:{null;null}\nClosestWaypoint:null\nPathDistance:0.00\nDistanceToPath:0.00\n"
              "Projection:(0.0, 0.0, 0.0)\nVectorToPath:(0.0, 0.0, 0.0)\nPathDirection:(0.0, 0.0, 0.0)");

    WaypointsModule m;
    setPath(m, pathtest::straight(6), false);
    EXPECT_EQ(m.GetPathIntersectionData(Vector3(35, 0, 2), nullptr, WaypointPair()).ToString(),
              "Waypoints:{3;4}\nClosestWaypoint:3\nPathDistance:35.00\nDistanceToPath:2.00\n"
              "Projection:(5.0, 0.0, 0.0)\nVectorToPath:(0.0, 0.0, -2.0)\nPathDirection:(10.0, 0.0, 0.0)");

    struct Case {
        float value;
        int decimals;
        const char* text;
    };
    // Exact halves round away from zero; everything else to the nearest.
    const Case cases[] = {{0.125f, 2, "0.13"}, {0.25f, 1, "0.3"},       {-0.25f, 1, "-0.3"},    {0.75f, 1, "0.8"},
                          {2.675f, 2, "2.67"}, {0.35f, 1, "0.3"},       {-0.04f, 1, "-0.0"},    {12.5f, 2, "12.50"},
                          {-3.0f, 1, "-3.0"},  {1e6f, 2, "1000000.00"}, {99.995f, 2, "100.00"}, {0.0f, 2, "0.00"}};
    // Rounding applies to the float actually stored: 2.675f lies just below 2.675 and gives 2.67,
    // 99.995f lies just above and gives 100.00, while 0.125f is exact and rounds up to 0.13. A
    // negative value keeps its sign even when its digits round to zero.
    for (const Case& c : cases) EXPECT_EQ(pathtext::fixed(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(pathtext::vector(Vector3(1, -2.5f, 0)), "(1.0, -2.5, 0.0)");
}

}  // namespace
