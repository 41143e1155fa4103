// The road checks: a climb steeper than a car drives up, a road crossing itself on one level (a bridge over
// itself is fine), a start off the road and a finish the road does not reach; a save warns and still saves, a
// test drive refuses; every shipped level passes. The scene validator's findings as the scene changes.
#include "editor/RoadChecks.h"
#include "editor/TrackFiles.h"
#include "tests/editor/EditorFixture.h"

namespace {

using namespace editortest;

class RoadChecksTest : public EditorTest {
public:
    void place(size_t i, const Vector3& p) {
        kb::editor::moveNode(editor->session(), node(i), p);
        world->step();
        world->step();
    }
};

TEST_F(RoadChecksTest, ASteepClimbIsNamedWithTheRoadAndThePlace) {
    EXPECT_TRUE(kb::editor::checkRoads(*world).empty());
    place(2, {10, 30, 40});
    const auto problems = kb::editor::checkRoads(*world);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front().road, "Road");
    EXPECT_NE(problems.front().what.find("steeper than a car can climb"), std::string::npos) << problems.front().what;
    EXPECT_GT(problems.front().at.z, 15.0f);
    EXPECT_LT(problems.front().at.z, 45.0f);
}

TEST_F(RoadChecksTest, ACrossingOnOneLevelIsAProblemABridgeIsNot) {
    place(2, {20, 0, 10});
    place(3, {-10, 0, 10});
    auto problems = kb::editor::checkRoads(*world);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems.front().what, "the road crosses itself on one level");
    EXPECT_NEAR(problems.front().at.x, 0.0f, 2.0f);
    // Raised over the first segment: a bridge.
    place(2, {20, 5, 10});
    place(3, {-10, 5, 10});
    problems = kb::editor::checkRoads(*world);
    EXPECT_TRUE(problems.empty()) << kb::editor::describe(problems);
}

TEST_F(RoadChecksTest, SaveWarnsAndSavesATestDriveRefuses) {
    place(2, {10, 30, 40});
    ASSERT_TRUE(editor->session().save());
    EXPECT_FALSE(editor->session().modified());
    EXPECT_NE(editor->session().status().find("Saved"), std::string::npos);
    EXPECT_NE(editor->session().status().find("steeper"), std::string::npos) << editor->session().status();
    bool saved = false;
    const kb::Value written = kb::parseJsonFile(file);
    for (const kb::Value& o : written.find("objects")->asArray())
        if (o.find("id")->asString() == "n2" && o.find("position"))
            saved = o.find("position")->asArray()[1].asNumber() == 30.0;
    EXPECT_TRUE(saved) << "saved as it stands";
    EXPECT_FALSE(editor->startTestDrive(false));
    EXPECT_FALSE(world->isPlaying());
    EXPECT_NE(editor->session().status().find("No test drive: road \"Road\""), std::string::npos)
        << editor->session().status();
}

// On a new track: the start moved off the road, then back with the finish moved away from the road.
TEST(RoadChecks, TheStartStandsOnTheRoadAndTheFinishIsAlongIt) {
    kb::test::TempDir dir;
    kb::PlayerTracks tracks{dir.path() / "tracks"};
    const fs::path file = kb::editor::createTrack(tracks, "Checks", KB_ASSET_DIR);
    auto world = kb::editor::openEditingWorld();
    world->loadSceneFile(file);
    world->run(2);
    EXPECT_TRUE(kb::editor::checkRoads(*world).empty()) << kb::editor::describe(kb::editor::checkRoads(*world));
    kb::GameObject* start = world->findObject("StartPoint");
    kb::GameObject* finish = world->findObject("Finish");
    ASSERT_TRUE(start && finish);
    const Vector3 onRoad = start->transform().position(), finishAt = finish->transform().position();
    start->transform().setPosition(onRoad + Vector3(40, 0, 0));
    world->run(2);
    auto problems = kb::editor::checkStartAndFinish(*world);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].what.find("the start is not on a road"), std::string::npos) << problems[0].what;
    start->transform().setPosition(onRoad);
    finish->transform().setPosition(finishAt + Vector3(0, 0, 200));
    world->run(2);
    problems = kb::editor::checkStartAndFinish(*world);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].what.find("cannot reach it along a road"), std::string::npos) << problems[0].what;
    EXPECT_EQ(kb::editor::describe(problems).rfind("the finish is ", 0), 0u) << kb::editor::describe(problems);
}

// What loading the scene would warn of or refuse is in the editor's findings once the change is recorded.
TEST_F(RoadChecksTest, TheValidatorsFindingsFollowTheScene) {
    world->run(12);
    EXPECT_TRUE(editor->sceneFindings().items.empty()) << editor->sceneFindings().items.front().text();
    ASSERT_TRUE(kb::editor::editField(editor->session(), road(), "SegmentsNumber", {}, -1.0));
    world->run(12);
    const auto& items = editor->sceneFindings().items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0].isError());
    EXPECT_NE(items[0].message.find("SegmentsNumber -1 is below 0"), std::string::npos) << items[0].text();
    ASSERT_TRUE(editor->session().undo());
    world->run(12);
    EXPECT_TRUE(editor->sceneFindings().items.empty());
}

TEST(RoadChecks, EveryShippedLevelPasses) {
    const fs::path assets = KB_ASSET_DIR;
    for (int level = 1; level <= 12; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "scenes/level_%02d.json", level);
        SCOPED_TRACE(name);
        auto world = kb::editor::openEditingWorld();
        world->loadSceneFile(assets / name);
        world->run(2);
        const auto problems = kb::editor::checkRoads(*world);
        EXPECT_TRUE(problems.empty()) << kb::editor::describe(problems);
    }
}

}  // namespace
