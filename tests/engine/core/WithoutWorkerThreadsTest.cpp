// The browser build's way of working beside the frame: no threads, the work runs in steps at the frame's end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/core/DeferredFiles.h"
#include "engine/core/WorkerThreads.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// Switches worker threads off for each test, so background work moves on only when the test steps
// the world or asks for delivery. The scene tests write small JSON scenes to a temporary folder,
// start loads and step frame by frame, checking progress, failure and which scene is in place. The
// last test does the same with simulated ad events, which wait in a queue until they are
// delivered. The thread switch and the file fetcher are set through free functions, not on a
// World, so the fixture puts both back after each test.
class WithoutWorkerThreads : public ::testing::Test {
protected:
    void SetUp() override { engine::setWorkerThreadsEnabled(false); }
    void TearDown() override {
        engine::setWorkerThreadsEnabled(true);
        engine::setDeferredFilesFetcher({});
    }
};

TEST_F(WithoutWorkerThreads, SceneLoadReadsThenBuildsAFrameApartAndReplacesAtTheFrameEnd) {
    test::TempDir dir;
    dir.write("scenes/a.json", R"({"objects": [{"id": "a", "name": "A"}]})");
    dir.write("scenes/b.json", R"({"objects": [{"id": "b", "name": "B"}]})");
    World w(dir.path());
    w.setBuild({"scenes/a.json", "scenes/b.json"});
    w.loadScene(0);
    auto load = w.loadSceneAsync(1);
    // Gives a background thread, if one were running, ample time to move the load on, so that the
    // zero progress below means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(load->progress(), 0.0f);  // nothing works between frames
    w.step();
    EXPECT_FALSE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 0.4f);  // read; the frame was drawn with the old scene
    EXPECT_NE(w.findObject("A"), nullptr);
    w.step();
    ASSERT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(w.activeSceneBuildIndex(), 1);
    EXPECT_EQ(w.findObject("A"), nullptr);
    EXPECT_NE(w.findObject("B"), nullptr);
}

TEST_F(WithoutWorkerThreads, LoadsFinishInTheOrderStartedAndABadFileFailsAlone) {
    test::TempDir dir;
    dir.write("good.json", R"({"objects": [{"id": "a", "name": "Good"}]})");
    // Valid JSON that names an unknown component type, so it fails later than broken.json, which
    // is cut off and cannot even be parsed.
    dir.write("bad.json", R"({"objects": [{"id": "a", "components": [{"type": "Missing"}]}]})");
    dir.write("broken.json", R"({"objects": [)");
    World w(dir.path());
    w.setBuild({"good.json", "bad.json", "broken.json"});
    // Has to be in place before the loads start, so that the error of each failing load is
    // counted: one for each, two in all.
    log::Capture capture;
    auto bad = w.loadSceneAsync(1);
    auto broken = w.loadSceneAsync(2);
    auto good = w.loadSceneAsync(0);
    // The good load was started last. Once it is done the two before it must be done too, which
    // the checks below rely on without further steps.
    ASSERT_TRUE(test::stepUntilDone(w, *good));
    EXPECT_TRUE(bad->isDone() && bad->failed());
    EXPECT_NE(bad->error().find("bad.json"), std::string::npos);
    EXPECT_TRUE(broken->isDone() && broken->failed());
    EXPECT_NE(broken->error().find("broken.json"), std::string::npos);
    EXPECT_FALSE(good->failed());
    // The index is the place in the list given to setBuild, not the order of starting: good.json
    // is 0 although it was loaded third.
    EXPECT_EQ(w.activeSceneBuildIndex(), 0);
    EXPECT_EQ(capture.errorCount(), 2);
}

// A build that holds files back (the browser page): the load waits, frame by frame and with the old scene drawn,
// until the scene's files have come; a failed download fails that load alone, naming the file.
TEST_F(WithoutWorkerThreads, SceneLoadWaitsForHeldBackFilesAndFailsWhenTheyCannotCome) {
    test::TempDir dir;
    dir.write("scenes/a.json", R"({"objects": [{"id": "a", "name": "A"}]})");
    // Counts the questions about b.json only; for the other scenes the fetcher returns before it
    // reaches the counter.
    int asked = 0;
    // A default State lets the load go on, Pending makes it wait and Failed ends it with the given
    // text. The lambda holds this test's locals by reference, so it must not be called once the
    // test body has returned.
    engine::setDeferredFilesFetcher([&](const std::filesystem::path& scene) {
        using State = engine::DeferredFilesState;
        if (scene.filename() == "c.json") return State{State::Failed, 0.0f, "scenes/c.json: download failed (404)"};
        if (scene.filename() != "b.json") return State{};
        // Questions 1 and 2 are answered with Pending at one half. The third writes the file and
        // reports it ready, so b.json does not exist on disk before then and a load that read it
        // early would fail.
        if (++asked < 3) return State{State::Pending, 0.5f, {}};
        dir.write("scenes/b.json", R"({"objects": [{"id": "b", "name": "B"}]})");
        return State{};
    });
    World w(dir.path());
    w.setBuild({"scenes/a.json", "scenes/b.json", "scenes/c.json"});
    w.loadScene(0);
    log::Capture capture;
    auto failing = w.loadSceneAsync(2);
    w.step();
    ASSERT_TRUE(failing->isDone() && failing->failed());
    EXPECT_NE(failing->error().find("scenes/c.json: download failed"), std::string::npos);
    EXPECT_EQ(capture.errorCount(), 1);
    auto load = w.loadSceneAsync(1);
    w.step();
    w.step();
    EXPECT_FALSE(load->isDone());
    // Half of the download counts as only 0.05 of the whole load; the reading and building still
    // lie ahead.
    EXPECT_FLOAT_EQ(load->progress(), 0.05f);
    EXPECT_NE(w.findObject("A"), nullptr);
    ASSERT_TRUE(test::stepUntilDone(w, *load));
    EXPECT_FALSE(load->failed());
    // Asked once per frame while waiting, and not again after the answer that let the load go on.
    EXPECT_EQ(asked, 3);
    EXPECT_NE(w.findObject("B"), nullptr);
    EXPECT_EQ(w.activeSceneBuildIndex(), 1);
}

TEST_F(WithoutWorkerThreads, AdOutcomesArriveAfterTheirLatencyAtDelivery) {
    // Four threads are requested on purpose: with worker threads off, the events must still come
    // only through delivery on this thread.
    engine::SimulatedAdNetwork net(engine::parseAdSettings("latency=80ms,threads=4"));
    auto banner = net.createBanner("kerbstone/banner", AdSize::SmartBanner(), AdPosition::Top);
    int loaded = 0;
    banner->OnAdLoaded.subscribe([&] { ++loaded; });
    banner->loadAd(AdRequest::Builder().build());
    // Called at once, well inside the 80 ms, so the event is not yet due and has to stay in the
    // queue.
    net.deliverEvents();
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(net.pendingEvents(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(loaded, 0);  // due, but raised only at the frame's delivery
    net.deliverEvents();
    EXPECT_EQ(loaded, 1);

    banner->loadAd(AdRequest::Builder().build());
    // Two seconds is far more than the 80 ms latency, so running out of time would mean the event
    // never fell due.
    ASSERT_TRUE(net.waitUntilIdle(std::chrono::seconds(2)));  // raises them as they fall due
    net.deliverEvents();
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(net.pendingEvents(), 0u);
}

}  // namespace
