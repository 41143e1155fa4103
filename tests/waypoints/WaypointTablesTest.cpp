// The waypoint tables splines publish for whoever follows them: the spline's own path and loop, what its latest
// rebuild left, and nothing once the spline is gone.
#include <gtest/gtest.h>

#include "tests/waypoints/SceneFixtures.h"
#include "waypoints/WaypointTables.h"
#include "waypoints/WaypointsModule.h"

namespace {

TEST(WaypointTables, ASplinePublishesItsPathAndLoop) {
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "closed" : "open");
        kb::test::TestWorld w;
        pathtest::RoadSpec road;
        road.loop = loop;
        road.nodes = 5;
        w.load(pathtest::scene(pathtest::roadObjects(road)));
        w.step();
        SplineFormer& s = pathtest::spline(w);
        const WaypointTable* t = WaypointTables::of(w.world()).find(&s);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->path.get(), s.WaypointsModule.get());
        EXPECT_EQ(t->closed, loop);
        EXPECT_EQ(t->path->Looped(), loop);
        EXPECT_FALSE(t->rollerCoaster);
        EXPECT_EQ(t->path->Waypoints().size(), 10u);
    }
}

TEST(WaypointTables, ARebuildPublishesWhatItMadeAndAGoneSplineHasNone) {
    kb::test::TestWorld w;
    w.load(pathtest::scene(pathtest::roadObjects({})));
    w.step();
    SplineFormer& s = pathtest::spline(w);
    const WaypointTables& tables = WaypointTables::of(w.world());
    EXPECT_EQ(tables.find(nullptr), nullptr);

    // A module of its own and the roller-coaster set-up: the table has them after the next rebuild.
    auto replaced = std::make_shared<WaypointsModule>();
    replaced->Enabled = true;
    replaced->WaypointsNumber = 4;
    s.WaypointsModule = replaced;
    s.RollerCoasterFix = true;
    s.InvalidateMesh();
    w.step();
    ASSERT_NE(tables.find(&s), nullptr);
    EXPECT_EQ(tables.path(&s), replaced.get());
    EXPECT_TRUE(tables.find(&s)->rollerCoaster);
    EXPECT_EQ(tables.path(&s)->Waypoints().size(), 4u);

    const SplineFormer* gone = &s;
    w->destroyImmediate(s.gameObject());
    EXPECT_EQ(tables.find(gone), nullptr);
    EXPECT_EQ(tables.path(gone), nullptr);
}

}  // namespace
