#pragma once
// A game session over the shipped content: the real scenes, a temporary progress store, and helpers that find,
// press and wait for what a player sees.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "ads/AdsController.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/core/Session.h"
#include "platform/Input.h"
#include "platform/PreferenceStore.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "tests/support/TestWorld.h"

namespace kb {

constexpr int kHome = 0, kLevelChoice = 1, kFirstLevel = 9, kLastLevel = 20;

class GameContent : public ::testing::Test {
protected:
    test::TempDir data;
    std::unique_ptr<World> world;

    void SetUp() override { open(); }
    void open() {
        engine::SessionOptions o;
        o.dataDir = data.path();
        world = engine::openSession(o);
        // A full-screen ad holds the game until the player closes it (FullScreenAdTest plays that); the other
        // journeys get none.
        world->service<engine::SimulatedAdNetwork>()->configure(engine::parseAdSettings("interstitial.fill=0"));
    }
    PreferenceStore& store() { return *world->service<PreferenceStore>(); }

    GameObject& object(const std::string& name) {
        GameObject* g = world->findObject(name);
        if (!g) throw std::runtime_error("no active object named " + name);
        return *g;
    }
    // The first object of that name, shown or not.
    GameObject& anyObject(const std::string& name) {
        GameObject* found = nullptr;
        world->forEachObject([&](GameObject& g) {
            if (!found && g.name() == name) found = &g;
        });
        if (!found) throw std::runtime_error("no object named " + name);
        return *found;
    }
    bool shown(const std::string& name) { return world->findObject(name) != nullptr; }
    void click(const std::string& name) {
        Button* b = object(name).getComponent<Button>();
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // Steps (with real time for the loader's worker) until `done` holds; false after `seconds` of game time.
    template <class F>
    bool stepUntil(F done, float seconds) {
        const int frames = static_cast<int>(seconds / world->fixedFrameTime());
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            world->step();
        }
        return done();
    }
    // Steps, pacing frames in real time, until `done` holds; false after `seconds` of real time. For what comes
    // from outside the frame loop on its own clock (the simulated ad network answers after a real delay).
    template <class F>
    bool stepUntilPaced(F done, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            world->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Steps until a new scene replaced the current one (a reload counts); returns its build index, or -1 after
    // 30 s of real time. Scene files are read on a worker thread, so frames are paced while waiting.
    int waitForNewScene() {
        GameObject* marker = nullptr;
        for (GameObject* r : world->roots())
            if (!world->isKeptAlive(*r)) {
                marker = r;
                break;
            }
        Handle<GameObject> old(marker);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            world->step();
            if (!old) return world->activeSceneBuildIndex();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return -1;
    }
    // A key pressed for one frame and released the next.
    void tapKey(Key k) {
        world->input().pressKey(k);
        world->step();
        world->input().releaseKey(k);
        world->step();
    }
    // A level up to its race information, with the ad banner on screen (the simulated network answers on its own
    // clock, so frames are paced while waiting). The ads controller must live already (the home garage's).
    void openLevelWithTheBanner(int buildIndex) {
        loadLevel(buildIndex);
        ASSERT_TRUE(stepUntil([&] { return world->findObject("RaceInfoPanel") != nullptr; }, 2.0f));
        AdsController* ads = AdsController::instance.get();
        ASSERT_NE(ads, nullptr);
        ASSERT_TRUE(stepUntilPaced([&] { return ads->bannerRect().height > 0.0f; }, 20.0)) << "the banner shows";
        world->step();
    }
    void loadLevel(int buildIndex) {
        world->loadScene(buildIndex);
        world->step();
    }
};

}  // namespace kb
