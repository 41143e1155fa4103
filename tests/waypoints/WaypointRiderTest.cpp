// Riding the waypoint path: first update, reversals in place, the ends of open paths, loops and big steps.
#include <gtest/gtest.h>

#include "tests/waypoints/SceneFixtures.h"
#include "waypoints/WaypointRider.h"

using kb::Vector3;

namespace {

// A road (and a second one whose module is disabled) with riders made in code.
struct RiderScene {
    // The road's module is given `points` once the scene has built it.
    void road(const std::vector<Vector3>& points, bool loop) {
        pathtest::RoadSpec other;
        other.id = "other";
        other.name = "Other";
        other.waypointsEnabled = false;
        w.load(pathtest::scene(pathtest::roadObjects({}) + ",\n" + pathtest::roadObjects(other)));
        w.step();
        ASSERT_FALSE(pathtest::spline(w).NeedsRebuild());
        pathtest::setPath(*pathtest::spline(w).WaypointsModule, points, loop);
    }
    // A rider made in code; it starts on the next frame.
    WaypointRider& rider(const Vector3& at, float speed) {
        kb::GameObject& g = w->createObject("rider");
        g.transform().setPosition(at);
        WaypointRider& r = g.addComponent<WaypointRider>();
        r._splineFormer = &pathtest::spline(w);
        r.Speed(speed);
        return r;
    }
    kb::test::TestWorld w;
};

class Rider : public ::testing::Test, public RiderScene {};

Vector3 at(const WaypointRider& r) { return r.transform().position(); }
int current(const WaypointRider& r) { return r._currentWaypoint ? r._currentWaypoint->Number : -1; }

void expectAt(const Vector3& p, const Vector3& expected, const char* what = "") {
    EXPECT_NEAR(p.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(p.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(p.z, expected.z, 1e-4f) << what;
}

TEST_F(Rider, FirstUpdateMovesOnFromWhereTheObjectStands) {
    road(pathtest::straight(5), false);  // x = 0, 10, .. 40
    WaypointRider& r = rider({14, 0, 0}, 6.0f);
    w.step();
    EXPECT_EQ(current(r), 1);
    expectAt(at(r), {14.1f, 0, 0});
    w.step();
    expectAt(at(r), {14.2f, 0, 0});
}

TEST_F(Rider, SpeedZeroStaysPut) {
    road(pathtest::straight(5), false);
    WaypointRider& r = rider({16, 0, 0}, 0.0f);
    for (int i = 0; i < 30; ++i) w.step();
    expectAt(at(r), {16, 0, 0});
}

TEST_F(Rider, ReversalKeepsThePlaceAndReversingBackRestoresTheSegment) {
    road(pathtest::straight(5), false);
    WaypointRider& r = rider({14, 0, 0}, 6.0f);
    w.step();
    const Vector3 before = at(r);
    const float part = r._partToNextNode;

    r.Speed(0.0f);  // stopping counts as turning round
    w.step();
    expectAt(at(r), before, "stopped");
    EXPECT_EQ(current(r), 2);
    EXPECT_EQ(r.NextWaypoint()->Number, 1);

    r.Speed(6.0f);
    w.step();
    EXPECT_EQ(current(r), 1);
    EXPECT_EQ(r.NextWaypoint()->Number, 2);
    EXPECT_NEAR(r._partToNextNode, part + 0.01f, 1e-5f);
    expectAt(at(r), before + Vector3(0.1f, 0, 0), "forwards again");

    r.Speed(-6.0f);
    w.step();
    expectAt(at(r), before, "backwards");
    w.step();
    expectAt(at(r), before - Vector3(0.1f, 0, 0), "backwards");
}

TEST_F(Rider, OpenPathEndStopsShortAndTurningRoundThereDoesNotJump) {
    road(pathtest::straight(5), false);
    WaypointRider& r = rider({35, 0, 0}, 9.0f);  // 0.015 of a segment per frame
    for (int i = 0; i < 120; ++i) w.step();
    EXPECT_EQ(current(r), 4);
    EXPECT_EQ(r.NextWaypoint(), nullptr);
    const Vector3 end = at(r);
    EXPECT_NEAR(end.x, 39.95f, 1e-3f);
    w.step();
    EXPECT_EQ(at(r), end);

    r.Speed(0.0f);
    w.step();
    expectAt(at(r), end, "stopped at the end");
    r.Speed(-9.0f);
    w.step();
    expectAt(at(r), end - Vector3(0.15f, 0, 0), "turned round at the end");
    EXPECT_EQ(current(r), 4);
    EXPECT_EQ(r.NextWaypoint()->Number, 3);
}

TEST_F(Rider, StartOfAnOpenPathWorksTheSameBackwards) {
    road(pathtest::straight(5), false);
    WaypointRider& r = rider({6.5f, 0, 0}, -9.0f);
    for (int i = 0; i < 120; ++i) w.step();
    EXPECT_EQ(current(r), 0);
    const Vector3 end = at(r);
    EXPECT_NEAR(end.x, 0.05f, 1e-3f);
    r.Speed(9.0f);
    w.step();
    expectAt(at(r), end + Vector3(0.15f, 0, 0), "turned round at the start");
}

TEST_F(Rider, LoopPassesFromTheLastWaypointToTheFirst) {
    road({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    WaypointRider& r = rider({0, 0, 6}, 6.0f);  // on the closing side, 6 before waypoint 0
    w.step();
    EXPECT_EQ(current(r), 3);
    for (int i = 0; i < 99; ++i) w.step();
    EXPECT_EQ(current(r), 0);
    expectAt(at(r), {4, 0, 0});
    for (int i = 0; i < 800; ++i) w.step();  // two more laps
    EXPECT_EQ(current(r), 0);
    EXPECT_NEAR(at(r).x, 4.0f, 1e-2f);
}

struct StepCase {
    std::vector<Vector3> path;
    bool loop;
    Vector3 start;
    float unitsPerFrame;
    int current;
    Vector3 expected;
};

TEST_F(Rider, OneUpdateCrossesEveryWaypointItReaches) {
    const StepCase cases[] = {
        {pathtest::straight(6), false, {5, 0, 0}, 23, 2, {28, 0, 0}},
        // The fraction carried into a longer segment is not rescaled: 0.7 of the 20-long segment.
        {{{0, 0, 0}, {10, 0, 0}, {30, 0, 0}, {40, 0, 0}}, false, {5, 0, 0}, 12, 1, {24, 0, 0}},
        // Past the end of an open path: stopped at the last waypoint, where the previous frame left it.
        {pathtest::straight(3), false, {5, 0, 0}, 100, 2, {5, 0, 0}},
        // Many laps of a loop in one frame.
        {pathtest::straight(4), true, {5, 0, 0}, 10 * 4 * 1000 + 10, 1, {15, 0, 0}},
    };
    for (const StepCase& c : cases) {
        RiderScene s;
        s.road(c.path, c.loop);
        WaypointRider& r = s.rider(c.start, c.unitsPerFrame * 60.0f);
        s.w.step();
        EXPECT_EQ(current(r), c.current) << c.unitsPerFrame;
        // Big steps carry the rounding of big fractions.
        EXPECT_NEAR(at(r).x, c.expected.x, 1e-2f) << c.unitsPerFrame;
        EXPECT_NEAR(at(r).z, c.expected.z, 1e-2f) << c.unitsPerFrame;
    }
}

TEST_F(Rider, AssigningTheSplineReinitialisesOnlyForAnotherOne) {
    road(pathtest::straight(5), false);
    WaypointRider& r = rider({14, 0, 0}, 6.0f);
    w.step();
    const float part = r._partToNextNode;
    r.SplineFormer(&pathtest::spline(w));
    EXPECT_EQ(r._partToNextNode, part);
    EXPECT_EQ(current(r), 1);

    // The other road's module is disabled: the rider idles there.
    r.SplineFormer(&pathtest::spline(w, "Other"));
    EXPECT_EQ(r._currentWaypoint, nullptr);
    const Vector3 idle = at(r);
    w.step();
    EXPECT_EQ(at(r), idle);

    // Back on the first road it starts over from the object's place.
    r.SplineFormer(&pathtest::spline(w));
    EXPECT_EQ(current(r), 1);
    EXPECT_NEAR(r._partToNextNode, 0.41f, 1e-5f);
    w.step();
    expectAt(at(r), idle + Vector3(0.1f, 0, 0));
}

}  // namespace
