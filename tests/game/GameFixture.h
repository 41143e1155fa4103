#pragma once
// A headless world for game-flow tests: a build of 21 tiny scenes (build indices 0..20, each with one object
// named "scene N"), an in-memory progress store, and helpers to load a scene at a build index.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ads/AdsController.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/World.h"
#include "tests/support/TestWorld.h"

namespace kb::test {

class GameFixture : public ::testing::Test {
protected:
    static constexpr int kBuildSize = 21;

    TempDir dir;
    std::unique_ptr<TestWorld> w;
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();

    void SetUp() override {
        std::vector<std::string> build;
        for (int i = 0; i < kBuildSize; ++i) {
            const std::string path = "scenes/s" + std::to_string(i) + ".json";
            dir.write(path, R"({"objects": [{"id": "marker", "name": "scene )" + std::to_string(i) + R"("}]})");
            build.push_back(path);
        }
        writeFiles();
        w = std::make_unique<TestWorld>(dir.path());
        (*w)->setBuild(build);
        (*w)->setService<PreferenceStore>(store);
        AdsController::adcounter = 0;
        AdsController::banner_hide = 0;
    }
    // Extra asset files (templates) before the world starts.
    virtual void writeFiles() {}

    TestWorld& tw() { return *w; }
    World& world() { return w->world(); }
    void load(const std::string& json, int buildIndex) {
        w->load(json, buildIndex);
        w->step();  // first frames
    }
    bool shown(const std::string& name) { return w->object(name).activeSelf(); }
    // Steps until the active scene was replaced; returns the new build index. Scene files are read on a worker
    // thread in real time, so frames are paced (1 ms) while waiting, for at most 30 s of real time: a busy
    // machine may starve the worker for a while, but a load that never ends still fails.
    int runUntilSceneChanges() {
        const std::string before = world().activeSceneName();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (world().activeSceneName() == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            w->step();
        }
        return world().activeSceneBuildIndex();
    }
};

}  // namespace kb::test
