// The road checks: a climb steeper than a car drives up, a road crossing itself on one level (a bridge over
// itself is fine); a save warns and still saves, a test drive refuses; every shipped level passes.
#include "editor/RoadChecks.h"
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
