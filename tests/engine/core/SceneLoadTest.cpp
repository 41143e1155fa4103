/*
 * Runs asynchronous scene loads in a temporary folder with a numbered build list, stepping the
 * world until each load ends. The old scene has to stay in place while frames go on, and is
 * replaced only by a load that succeeds. An index outside the list and a scene that cannot be
 * built are covered too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Log.h"
#include "platform/World.h"
#include "tests/support/TestWorld.h"

using namespace kb;

TEST(SceneLoad, AsyncLoadReportsProgressAndReplacesAtEndOfFrame) {
    test::TempDir dir;
    dir.write("scenes/a.json", R"({"objects": [{"id": "a", "name": "A"}]})");
    dir.write("scenes/b.json", R"({"objects": [{"id": "b", "name": "B"}]})");
    World w(dir.path());
    w.setBuild({"scenes/a.json", "scenes/b.json"});
    w.loadScene(0);
    EXPECT_EQ(w.activeSceneBuildIndex(), 0);
    auto load = w.loadSceneAsync(1);
    EXPECT_FALSE(load->isDone());
    // The small margin lets progress be exactly 0.9 while the load is unfinished; 1 is for a
    // finished one.
    EXPECT_LT(load->progress(), 0.9f + 1e-6f);
    int frames = 0;
    float lastProgress = 0.0f;
    // The frame cap turns a load that never ends into a failure at the assertion below, not a
    // hang.
    while (!load->isDone() && frames < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the worker reads while frames go on
        EXPECT_NE(w.findObject("A"), nullptr);                      // the old scene stays until the load is done
        EXPECT_GE(load->progress(), lastProgress);
        lastProgress = load->progress();
        w.step();
        ++frames;
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(w.activeSceneBuildIndex(), 1);
    EXPECT_EQ(w.findObject("A"), nullptr);
    EXPECT_NE(w.findObject("B"), nullptr);
}

TEST(SceneLoad, MissingBuildIndexFallsBackToTheLevelChoiceWithOneLine) {
    test::TempDir dir;
    dir.write("s0.json", R"({"objects": [{"id": "a", "name": "Home"}]})");
    dir.write("s1.json", R"({"objects": [{"id": "b", "name": "Choice"}]})");
    World w(dir.path());
    w.setBuild({"s0.json", "s1.json"});
    log::Capture capture;
    auto load = w.loadSceneAsync(21);
    // Checked before any frame is stepped, so the line must come from the call itself. Index 21 is
    // past a list of two, and entry 1 is taken.
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(load->buildIndex(), 1);
    test::stepUntilDone(w, *load);
    EXPECT_EQ(w.activeSceneBuildIndex(), 1);
}

TEST(SceneLoad, BadFileKeepsTheSceneAndEndsTheLoadAsFailed) {
    test::TempDir dir;
    dir.write("good.json", R"({"objects": [{"id": "a", "name": "Good"}]})");
    dir.write("bad.json", R"({"objects": [{"id": "a", "components": [{"type": "Missing"}]}]})");
    World w(dir.path());
    w.setBuild({"good.json", "bad.json"});
    w.loadScene(0);
    log::Capture capture;
    auto load = w.loadSceneAsync(1);
    test::stepUntilDone(w, *load);
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_NE(load->error().find("bad.json"), std::string::npos);
    // The failure is logged once, however many frames were stepped.
    EXPECT_EQ(capture.errorCount(), 1);
    EXPECT_NE(w.findObject("Good"), nullptr);
    EXPECT_EQ(w.activeSceneBuildIndex(), 0);
}
