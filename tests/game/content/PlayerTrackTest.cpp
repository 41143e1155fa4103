// A player's own track, as the game plays it: listed on the level choice's MY TRACKS page, raced with the
// level's timer, checkpoints and finish, its best time kept under its name and shown on the page.
#include <filesystem>
#include <fstream>

#include "game/Autopilot.h"
#include "game/BestRun.h"
#include "game/Checkpoint.h"
#include "game/LevelTimer.h"
#include "game/MyTracksPage.h"
#include "game/RaceRecords.h"
#include "platform/ui/Text.h"
#include "progress/ProgressKeys.h"
#include "tests/game/content/GameContentFixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;

// The template every new track starts from, with a checkpoint (the editor's palette object) on the road's
// middle node, where the autopilot passes through it.
std::string trackWithACheckpoint() {
    std::ifstream in(fs::path(KB_ASSET_DIR) / "tracks" / "new_track.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string gate =
        R"({"id": "Gate", "name": "Checkpoint", "position": [55, 2, 220], "rotation": [0, 40, 0], "components": [)"
        R"({"type": "BoxCollider", "IsTrigger": true, "Size": [14, 4, 2]}, {"type": "Checkpoint", "finish": )"
        R"({"ref": "Finish"}, "passedMarker": {"ref": "GateLight"}}]},)"
        "\n"
        R"({"id": "GateLight", "name": "Passed", "parent": "Gate", "active": false},)"
        "\n";
    text.insert(text.find("{\"id\": \"Ground\""), gate);
    return text;
}

class PlayerTrack : public GameContent {
protected:
    void SetUp() override {
        GameContent::SetUp();
        fs::create_directories(data.path() / "tracks");
        std::ofstream(data.path() / "tracks" / "Dunes.json") << trackWithACheckpoint();
    }
    MyTracksPage& page() { return *world->findFirst<MyTracksPage>(); }
    std::string rowText(const std::string& name) { return object(name).getComponent<Text>()->text; }
};

TEST_F(PlayerTrack, IsListedRacedToTheFinishAndItsRecordShown) {
    loadLevel(kLevelChoice);
    click("MyTracksButton");
    world->step();
    ASSERT_TRUE(shown("MyTracksPanel"));
    ASSERT_EQ(page().tracks().size(), 1u);
    EXPECT_EQ(rowText("MyTracks_row0_name"), "Dunes");
    EXPECT_EQ(rowText("MyTracks_row0_length"), "412 m");
    EXPECT_EQ(rowText("MyTracks_row0_best"), "--:--.--");
    EXPECT_FALSE(shown("MyTracks_row1")) << "one row per track";

    Autopilot::install(*world);
    click("MyTracks_row0_play");
    ASSERT_EQ(waitForNewScene(), World::kSceneFileBuildIndex);
    EXPECT_EQ(world->activeSceneName(), "Dunes");
    // The level's texts and target are the track's.
    ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 3.0f));
    EXPECT_EQ(rowText("Info_name"), "Dunes");
    LevelTimer* timer = LevelTimer::of(*world);
    ASSERT_NE(timer, nullptr);
    EXPECT_FLOAT_EQ(timer->targetSeconds, 35.0f) << "412 m at 15 m/s and 5 s for the start, to whole 5 s";
    // The briefing a level gives, for the track's target.
    EXPECT_EQ(rowText("Info_goal"), "412 m. " + RaceRecords::medalsText(35.0f));
    // The finish shows only once the checkpoint is passed.
    EXPECT_FALSE(shown("Finish"));
    Checkpoint* gate = world->findFirst<Checkpoint>();
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(stepUntil([&] { return gate->passed(); }, 40.0f)) << "the autopilot drives through it";
    EXPECT_TRUE(shown("Finish"));
    ASSERT_TRUE(stepUntil([&] { return shown("FinishPanel"); }, 40.0f));
    EXPECT_FALSE(rowText("Finish_medal").empty()) << "the finish panel tells the stars, as a level's does";
    EXPECT_EQ(store().getInt(ProgressKeys::Current_Level_number), 0) << "a track unlocks no level";

    const std::string carClass = RaceRecords::carClass(store().getInt(ProgressKeys::Current_Car));
    const auto best = RaceRecords::best(store(), RaceRecords::trackLevelName("Dunes"), carClass);
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(store().getInt("Best_Time_track:Dunes_" + carClass), best->centiseconds);
    // its run is the track's best run, for the ghost; a track has no splits, so the finish panel shows the finish
    const auto run = BestRun::load(store(), RaceRecords::trackLevelName("Dunes"), carClass);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->centiseconds, best->centiseconds);
    EXPECT_TRUE(run->splits.empty());
    EXPECT_EQ(rowText("FinishSplit0"), "FINISH\n" + RaceRecords::format(best->centiseconds));
    EXPECT_FALSE(shown("FinishSplit1"));

    // Back on the level choice, the page shows the record.
    loadLevel(kLevelChoice);
    click("MyTracksButton");
    world->step();
    EXPECT_EQ(rowText("MyTracks_row0_best"), RaceRecords::format(best->centiseconds));
}

}  // namespace
}  // namespace kb
