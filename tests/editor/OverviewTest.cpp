// What the editor shows of the track as a whole: the minimap's plan of the roads and objects and its mapping to
// pixels both ways, the slope readout at a node, and the whole-track view drawn without the level's fog.
#include "editor/Minimap.h"
#include "editor/RoadChecks.h"
#include "platform/render/Light.h"
#include "tests/editor/EditorFixture.h"

namespace {

using namespace editortest;

class OverviewTest : public EditorTest {};

TEST_F(OverviewTest, TheMinimapHoldsTheRoadAndMapsBothWays) {
    select(&node(2));
    const kb::editor::Minimap map = kb::editor::minimapOf(*world, editor->session().selection());
    ASSERT_EQ(map.roads.size(), 1u);
    ASSERT_EQ(map.selectedNodes.size(), 1u);
    EXPECT_EQ(map.selectedNodes[0], Vector2(10, 40));
    const Vector2 origin(900, 20);
    const float size = 200.0f;
    for (const Vector2& p : map.roads[0]) {
        const Vector2 px = map.toPixels(p, origin, size);
        EXPECT_TRUE(px.x > origin.x && px.x < origin.x + size && px.y > origin.y && px.y < origin.y + size)
            << p.x << ", " << p.y;
        const Vector2 back = map.toPlan(px, origin, size);
        EXPECT_LT(Vector2::distance(back, p), 1e-3f);
    }
    // North (+z) is up on the panel, east (+x) to the right.
    const Vector2 a = map.toPixels({0, 0}, origin, size), b = map.toPixels({10, 60}, origin, size);
    EXPECT_GT(b.x, a.x);
    EXPECT_LT(b.y, a.y);
}

TEST_F(OverviewTest, TheSlopeReadoutFollowsTheRoad) {
    auto slope = kb::editor::slopeAround(node(1));
    EXPECT_NEAR(slope.here, 0.0f, 1e-3f);
    EXPECT_NEAR(slope.steepest, 0.0f, 1e-3f);
    kb::editor::moveNode(editor->session(), node(2), {10, 6, 40});
    settle();
    slope = kb::editor::slopeAround(node(1));
    EXPECT_GT(slope.here, 5.0f) << "uphill towards node2";
    EXPECT_GT(slope.steepest, slope.here);
    EXPECT_LT(kb::editor::slopeAround(node(3)).here, -5.0f) << "downhill after it";
}

TEST_F(OverviewTest, TheWholeTrackViewLeavesTheFogOut) {
    kb::Light& sun = *world->findObject("Sun")->getComponent<kb::Light>();
    sun.fog = true;
    sun.fogStart = 20.0f;
    editor->view().frameAll();
    world->step();
    EXPECT_TRUE(editor->view().overview());
    EXPECT_FALSE(camera().drawsFog);
    editor->view().frame(&node(1).gameObject());
    world->step();
    EXPECT_TRUE(camera().drawsFog) << "close up the level looks as it plays";
    editor->toggleTopView();
    world->step();
    EXPECT_FALSE(camera().drawsFog);
}

}  // namespace
