#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/Load_Levels.h"
#include "game/LoadingView.h"
#include "game/finishScript.h"
#include "game/level_selection.h"
#include "platform/Log.h"
#include "tests/game/GameFixture.h"

using namespace kb;

namespace {

// Both scripts share one loading view and one bar, so the same checks serve either owner.
const char* kLevel = R"({"objects": [
  {"id": "ls", "name": "loadingScreen", "active": false},
  {"id": "bar", "name": "bar", "components": [{"type": "Slider"}]},
  {"id": "finish", "name": "finish", "components": [{"type": "finishScript",
     "loadingScreen": {"ref": "ls"}, "loadingBar": {"ref": "bar"}}]},
  {"id": "loader", "name": "loader", "components": [{"type": "Load_Levels",
     "loadingScreen": {"ref": "ls"}, "loadingBar": {"ref": "bar"}}]}
]})";

class SceneLoading : public test::GameFixture {};

}  // namespace

// Each leave action: a first wait, the loading view, a second wait, then the load of its target.
TEST_F(SceneLoading, TwoStageLoadsWaitThenLoadTheirTarget) {
    struct Case {
        const char* owner;
        const char* action;
        int from;
        double firstWait, secondWait;
        int target;
    };
    const Case cases[] = {
        {"finish", "Claim_car", 20, 2.0, 0.6, 1}, {"finish", "Loss_it", 5, 2.0, 0.6, 6},
        {"finish", "Restart", 7, 0.5, 1.0, 7},    {"finish", "Home", 13, 0.5, 1.0, 0},
        {"loader", "Skip_it", 5, 2.0, 0.6, 6},    {"loader", "Restart", 12, 0.5, 1.0, 12},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.owner) + "." + c.action + " from " + std::to_string(c.from);
        load(kLevel, c.from);
        std::shared_ptr<SceneLoad>* async = std::string(c.owner) == "finish"
                                                ? &tw().component<finishScript>("finish").async
                                                : &tw().component<Load_Levels>("loader").async;
        tw().object(c.owner).getComponents<Component>().back()->call(c.action);
        EXPECT_EQ(AdsController::banner_hide, 0) << label;
        EXPECT_EQ(AdsController::adcounter, 1) << label;
        tw().advance(c.firstWait - 0.03);
        EXPECT_FALSE(shown("loadingScreen")) << label;
        tw().advance(0.05);
        EXPECT_TRUE(shown("loadingScreen")) << label;
        tw().advance(c.secondWait - 0.06);
        EXPECT_FALSE(*async) << label;
        // The load starts within the next 0.08 s. A small scene can then finish loading at once and take the
        // component that holds the load with the old scene, so the load is taken as soon as it shows; the
        // worker can even finish it within the frame that started it, and then the old scene is gone by the
        // end of that frame (its owner with it) and the target is on.
        Handle<GameObject> owner(&tw().object(c.owner));
        std::shared_ptr<SceneLoad> started;
        const double until = world().time().time() + 0.08 - 1e-9;
        while (owner && !started && world().time().time() < until) {
            world().step();
            if (owner) started = *async;
        }
        ASSERT_TRUE(started || !owner) << label;
        if (started) {
            EXPECT_EQ(started->buildIndex(), c.target) << label;
        }
        // (the scene may have changed already, in the loop above)
        EXPECT_EQ(owner ? runUntilSceneChanges() : world().activeSceneBuildIndex(), c.target) << label;
        EXPECT_NO_THROW(tw().object("scene " + std::to_string(c.target))) << label;
    }
}

TEST_F(SceneLoading, SkipFromTheLastLevelAsksForAMissingSceneAndGetsTheLevelChoice) {
    load(kLevel, 20);
    log::Capture capture;
    // Skip_it asks for 20 + 1 without a check of its own. The fallback to build index 1 and the
    // single warning come from the load.
    tw().component<Load_Levels>("loader").Skip_it();
    EXPECT_EQ(runUntilSceneChanges(), 1);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].level, log::Level::Warning);
    EXPECT_EQ(capture.lines()[0].text, "Scene build index 21 does not exist; loading build index 1 instead");
}

TEST_F(SceneLoading, RestartDuringTheFinishChainKeepsTheChainUntilTheSceneGoes) {
    load(kLevel, 7);
    GameObject& camera = world().createObject("camera");
    camera.setActive(false);
    world().keepAlive(camera);  // watched across the reload
    finishScript& f = tw().component<finishScript>("finish");
    // Set by hand, as kLevel gives the finish no camera. It starts hidden, so only the finish
    // chain can have switched it on.
    f.After_Finish_camera = Handle<GameObject>(&camera);
    const double t0 = world().time().time();
    f.touchedBy("Vehicle");
    f.Restart();
    EXPECT_EQ(runUntilSceneChanges(), 7);
    // Restart waits 0.5 and then 1.0 s, which ends at the same 1.5 s as the chain's first stage.
    // From here on f is gone with its scene, so only the camera and the world are used.
    EXPECT_GE(world().time().time() - t0, 1.5 - 1e-6);
    EXPECT_TRUE(camera.activeSelf());  // Show_Particles (due at 1.5 s) ran before the load began
}

TEST_F(SceneLoading, ProgressBarStopsWhenTheLoadIsDone) {
    load(R"({"objects": [{"id": "ls", "name": "loadingScreen", "active": false},
        {"id": "bar", "name": "bar", "components": [{"type": "Slider"}]},
        {"id": "sel", "name": "sel", "components": [{"type": "level_selection",
          "loadingScreen": {"ref": "ls"}, "loadingBar": {"ref": "bar"}}]}]})",
         1);
    // Kept across the load, so the bar can be watched after the load is done.
    world().keepAlive(tw().object("sel"));
    world().keepAlive(tw().object("bar"));
    level_selection& sel = tw().component<level_selection>("sel");
    Slider& bar = tw().component<Slider>("bar");
    sel.Select_Level(3);
    EXPECT_TRUE(shown("loadingScreen"));
    // The short sleep gives the loading thread real time to work between frames, and the limit of
    // 3000 rounds makes a stuck load fail instead of hanging the test.
    for (int i = 0; i < 3000 && !sel.async->isDone(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        tw().step();
    }
    ASSERT_TRUE(sel.async->isDone());
    // Once the load is done the script no longer writes the bar, so it keeps its last value of at
    // most 0.9 although progress reads 1.
    const float atDone = bar.value();
    tw().step(3);
    EXPECT_FLOAT_EQ(sel.async->progress(), 1.0f);
    EXPECT_FLOAT_EQ(bar.value(), atDone);
    EXPECT_LE(bar.value(), 0.9f);
}

// A level whose file cannot be read (or, in the page, whose files could not be downloaded): the level choice stays
// and its loading view goes, so the player sees the level buttons again.
TEST_F(SceneLoading, AFailedLoadHidesTheLoadingViewAndKeepsTheScene) {
    dir.write("scenes/s3.json", R"({"objects": [)");
    load(R"({"objects": [{"id": "ls", "name": "loadingScreen", "active": false},
        {"id": "bar", "name": "bar", "components": [{"type": "Slider"}]},
        {"id": "sel", "name": "sel", "components": [{"type": "level_selection",
          "loadingScreen": {"ref": "ls"}, "loadingBar": {"ref": "bar"}}]}]})",
         1);
    log::Capture capture;
    level_selection& sel = tw().component<level_selection>("sel");
    sel.Select_Level(3);
    EXPECT_TRUE(shown("loadingScreen"));
    for (int i = 0; i < 3000 && !sel.async->isDone(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        tw().step();
    }
    ASSERT_TRUE(sel.async->failed());
    tw().step();
    EXPECT_FALSE(shown("loadingScreen"));
    EXPECT_EQ(world().activeSceneBuildIndex(), 1);
    EXPECT_EQ(capture.errorCount(), 1);
}
