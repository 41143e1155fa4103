// The shipped game content, headless, with the real build and a fresh progress store in a temporary folder:
// every scene loads cleanly, every level can be finished by the autopilot within its time without touching an
// obstacle, and the first-run journey from the home garage to level 2 leaves the store as a player expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "ads/AdsController.h"
#include "engine/core/Session.h"
#include "engine/ui/UiSystem.h"
#include "game/Autopilot.h"
#include "game/BestRun.h"
#include "game/Car_Select.h"
#include "game/ContentComponents.h"
#include "game/LevelTimer.h"
#include "game/RaceRecords.h"
#include "game/RunRecorder.h"
#include "game/finishScript.h"
#include "platform/Audio.h"
#include "platform/DriveController.h"
#include "platform/Log.h"
#include "platform/MeshFilter.h"
#include "platform/PreferenceStore.h"
#include "platform/RigidBody.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "tests/game/content/GameContentFixture.h"
#include "tests/support/TestWorld.h"
#include "vehicle/VehicleCamera.h"

using namespace kb;

namespace {

TEST_F(GameContent, EverySceneLoadsAndRunsWithoutLogErrors) {
    ASSERT_EQ(world->build().size(), 21u);
    for (int i = 0; i < static_cast<int>(world->build().size()); ++i) {
        log::Capture capture;
        world->loadScene(i);
        world->run(30);
        EXPECT_EQ(capture.errorCount(), 0) << "scene " << i << ": " << world->activeSceneName();
        for (const auto& line : capture.lines())
            EXPECT_NE(line.level, log::Level::Warning) << "scene " << i << ": " << line.text;
    }
}

// Water is drawn only where the ground dips below it (elsewhere the ground would hide it, and a hidden blended
// surface still costs every pixel it covers): every water triangle has ground below its level within its
// extent, and the levels built around water (the lake and the rivers under bridges) have some.
TEST_F(GameContent, EveryLevelsWaterLiesWhereTheGroundDipsBelowIt) {
    auto worldPoints = [](GameObject& g) {
        const MeshFilter* filter = g.getComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh()) throw std::runtime_error(g.name() + " has no mesh");
        std::vector<Vector3> out;
        for (const Vector3& v : filter->sharedMesh()->vertices())
            out.push_back(g.transform().localToWorldMatrix().multiplyPoint(v));
        return std::pair{out, filter->sharedMesh()->triangles()};
    };
    std::set<int> withWater;
    for (int level = kFirstLevel; level <= kLastLevel; ++level) {
        loadLevel(level);
        GameObject* water = world->findObject("Water");
        if (!water) continue;
        withWater.insert(level);
        const auto [ground, groundTriangles] = worldPoints(object("Terrain"));
        const auto [points, triangles] = worldPoints(*water);
        ASSERT_FALSE(triangles.empty()) << level;
        int hidden = 0;
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            Vector3 lo = points[static_cast<size_t>(triangles[i])], hi = lo;
            for (size_t k = 1; k < 3; ++k) {
                lo = Vector3::min(lo, points[static_cast<size_t>(triangles[i + k])]);
                hi = Vector3::max(hi, points[static_cast<size_t>(triangles[i + k])]);
            }
            const bool dips = std::any_of(ground.begin(), ground.end(), [&](const Vector3& p) {
                return p.x >= lo.x - 0.5f && p.x <= hi.x + 0.5f && p.z >= lo.z - 0.5f && p.z <= hi.z + 0.5f &&
                       p.y < hi.y + 0.011f;  // both written to the centimetre
            });
            if (!dips) ++hidden;
        }
        EXPECT_EQ(hidden, 0) << "build index " << level << ": water triangles with the ground above them everywhere";
    }
    EXPECT_EQ(withWater, (std::set<int>{11, 16, 19, 20}));
}

// With the starter car (the slowest) and the top car (the fastest, which meets the bends and the loop quickest).
TEST_F(GameContent, EveryLevelCanBeFinishedWithoutTouchingAnObstacleWithinItsTime) {
    // 30 frames a second (the physics keeps its own 50 steps a second): half the frames for the same drive
    world->setFixedFrameTime(1.0f / 30.0f);
    Autopilot& pilot = Autopilot::install(*world);
    for (int car : {0, 9}) {
        store().setInt("Current_Car", car);
        for (int level = kFirstLevel; level <= kLastLevel; ++level) {
            loadLevel(level);
            const LevelTimer* timer = world->findFirst<LevelTimer>();
            ASSERT_NE(timer, nullptr) << level;
            const float limit = timer->targetSeconds;
            stepUntil([&] { return pilot.run().finished || pilot.run().crashed; }, limit + 5.0f);
            const Autopilot::Run& run = pilot.run();
            const std::string what = "car " + std::to_string(car) + ", build index " + std::to_string(level);
            EXPECT_EQ(run.buildIndex, level);
            EXPECT_TRUE(run.finished) << what << ": not finished after " << run.seconds << " s, " << pilot.progress()
                                      << " of " << pilot.routeLength() << " m";
            EXPECT_FALSE(run.crashed) << what;
            EXPECT_LE(run.seconds, limit) << what;
            EXPECT_EQ(run.resets, 0) << what;
            // on the way it drove through every split, in order, and its run became the level's best
            const RunRecorder* recorder = world->findFirst<RunRecorder>();
            ASSERT_NE(recorder, nullptr) << what;
            EXPECT_EQ(recorder->splitCount(), 3) << what;
            int last = 0;
            for (int i = 0; i < recorder->splitCount(); ++i) {
                EXPECT_GT(recorder->run().split(i), last) << what << ", split " << i + 1;
                last = recorder->run().split(i);
            }
            const auto best = BestRun::load(store(), RaceRecords::levelName(level), RaceRecords::carClass(car));
            ASSERT_TRUE(best.has_value()) << what;
            EXPECT_EQ(best->centiseconds, store().getInt(RaceRecords::timeKey(level, RaceRecords::carClass(car))));
        }
    }
}

TEST_F(GameContent, FirstRunJourneyFromTheGarageToLevelTwo) {
    world->loadScene(kHome);
    world->step();
    // a fresh install: no coins, the starter car on the stand, no buy panel, the ads switch turned on
    EXPECT_EQ(object("Coins_text").getComponent<Text>()->text, "0");
    const Car_Select& garage = *object("Main Camera").getComponent<Car_Select>();
    ASSERT_EQ(garage.Car_prefabs.size(), 10u);
    for (size_t i = 0; i < garage.Car_prefabs.size(); ++i)
        EXPECT_EQ(garage.Car_prefabs[i].vehicle->activeSelf(), i == 0) << i;
    EXPECT_EQ(garage.Car_prefabs[0].price, 0);
    for (size_t i = 1; i < garage.Car_prefabs.size(); ++i)
        EXPECT_GT(garage.Car_prefabs[i].price, garage.Car_prefabs[i - 1].price) << i;
    EXPECT_FALSE(shown("Buy_Panel"));
    EXPECT_EQ(store().getString("AdsEnabled"), "Yes");
    EXPECT_EQ(AdsController::adcounter, 0);
    EXPECT_EQ(AdsController::banner_hide, 0);

    click("Next_btn");  // PLAY with car 0
    ASSERT_EQ(waitForNewScene(), kLevelChoice);
    EXPECT_EQ(store().getInt("Current_Car"), 0);
    EXPECT_EQ(store().getInt("PrchasedVehicle0"), 1);
    world->step();
    // only level 1 is open: every other level button lies under its lock, which takes the presses
    EXPECT_EQ(world->findObject("Lock1"), nullptr);
    auto* ui = UiSystem::of(*world);
    ASSERT_NE(ui, nullptr);
    ui->layout();
    for (int k = 2; k <= 12; ++k) {
        const std::string lock = "Lock" + std::to_string(k);
        ASSERT_TRUE(shown(lock)) << lock;
        const Rect r = object("Level" + std::to_string(k)).getComponent<UiRect>()->screenRect();
        GameObject* hit = ui->hitTest({r.x + r.width / 2, r.y + r.height / 2});
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->name().rfind(lock, 0), 0u) << "level " << k << " button is not locked";
    }
    const Rect r1 = object("Level1").getComponent<UiRect>()->screenRect();
    GameObject* hit1 = ui->hitTest({r1.x + r1.width / 2, r1.y + r1.height / 2});
    ASSERT_NE(hit1, nullptr);
    EXPECT_EQ(hit1->name().rfind("Level1", 0), 0u);

    Autopilot& pilot = Autopilot::install(*world);
    click("Level1");
    ASSERT_EQ(waitForNewScene(), kFirstLevel);
    EXPECT_EQ(store().getInt("Level_index_number"), kFirstLevel);
    world->step();
    EXPECT_EQ(store().getInt("Current_Level_number"), kFirstLevel);
    EXPECT_EQ(store().getInt("Level"), 0);
    // the race information opens a second later with the banner; the autopilot presses its OK
    pilot.closeRaceInfo = false;
    ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 2.0f));
    EXPECT_EQ(AdsController::banner_hide, 1);
    click("Info_ok");
    EXPECT_EQ(AdsController::adcounter, 1);
    EXPECT_EQ(AdsController::banner_hide, 0);
    EXPECT_FALSE(shown("RaceInfoPanel"));

    ASSERT_TRUE(stepUntil([&] { return pilot.run().finished || pilot.run().crashed; }, 90.0f));
    ASSERT_TRUE(pilot.run().finished);
    EXPECT_EQ(AdsController::banner_hide, 1);  // the finish shows the banner
    EXPECT_FALSE(shown("HUD"));
    ASSERT_TRUE(stepUntil([&] { return shown("CoinPanel"); }, 5.0f));
    EXPECT_EQ(store().getInt("Total_Coin"), 0);
    click("Collect");
    EXPECT_FALSE(shown("Collect"));  // one burst per finish
    ASSERT_TRUE(stepUntil([&] { return store().getInt("Total_Coin") == 500; }, 5.0f));
    world->run(60);
    EXPECT_EQ(store().getInt("Total_Coin"), 500);
    EXPECT_EQ(object("CoinDisplay_text").getComponent<Text>()->text, "500");

    click("ClaimCars");
    EXPECT_EQ(AdsController::banner_hide, 1);
    ASSERT_TRUE(stepUntil([&] { return shown("ClaimPanel"); }, 3.5f));
    finishScript* finish = object("Finish").getComponent<finishScript>();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->j, 1);  // car 1: the first one not owned
    ASSERT_EQ(finish->offeredCars().size(), 1u);
    click("Claim");
    EXPECT_EQ(AdsController::banner_hide, 0);
    EXPECT_EQ(AdsController::adcounter, 1);
    EXPECT_TRUE(shown("UnlockedPanel"));
    ASSERT_EQ(waitForNewScene(), kFirstLevel + 1);
    world->step();

    // the store holds exactly the journey
    EXPECT_EQ(store().getInt("Total_Coin"), 500);
    EXPECT_EQ(store().getInt("Current_Car"), 1);
    EXPECT_EQ(store().getInt("PrchasedVehicle0"), 1);
    EXPECT_EQ(store().getInt("PrchasedVehicle1"), 1);
    EXPECT_EQ(store().getInt("PrchasedVehicle2"), 0);
    EXPECT_EQ(store().getInt("Current_Bike"), 0);
    EXPECT_EQ(store().getInt("Level_index_number"), kFirstLevel);
    EXPECT_EQ(store().getInt("Current_Level_number"), kFirstLevel + 1);
    EXPECT_EQ(store().getInt("Level"), 1);
    EXPECT_EQ(store().getString("AdsStatusIsSet"), "Yes");
    // level 2 spawns the claimed car
    VehicleCamera* camera = world->findFirst<VehicleCamera>();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->target);
    EXPECT_EQ(camera->target->name().rfind("Brisk", 0), 0u) << camera->target->name();
}

TEST_F(GameContent, BuyingACarNeedsMoreCoinsThanItsPrice) {
    store().setInt("Total_Coin", 1000);
    world->loadScene(kHome);
    world->step();
    Car_Select& garage = *object("Main Camera").getComponent<Car_Select>();
    const int cheap = garage.Car_prefabs[1].price, dear = garage.Car_prefabs[5].price;
    ASSERT_LT(cheap, 1000);
    ASSERT_GE(dear, 1000 - cheap);
    click("Next");  // car 1: locked, the buy panel shows its price
    EXPECT_TRUE(shown("Buy_Panel"));
    EXPECT_FALSE(shown("Next_btn"));
    EXPECT_EQ(object("Cost").getComponent<Text>()->text, std::to_string(cheap));
    click("Buy");
    EXPECT_EQ(store().getInt("Total_Coin"), 1000 - cheap);
    EXPECT_EQ(store().getInt("PrchasedVehicle1"), 1);
    EXPECT_EQ(store().getInt("Current_Car"), 1);
    EXPECT_FALSE(shown("Buy_Panel"));
    world->step();
    EXPECT_EQ(object("Coins_text").getComponent<Text>()->text, std::to_string(1000 - cheap));
    for (int i = 0; i < 4; ++i) click("Next");  // car 5: too dear now
    EXPECT_EQ(garage.car_index, 5);
    click("Buy");
    EXPECT_EQ(store().getInt("Total_Coin"), 1000 - cheap);
    EXPECT_EQ(store().getInt("PrchasedVehicle5"), 0);
    EXPECT_EQ(store().getInt("Current_Car"), 1);
    EXPECT_TRUE(shown("Buy_Panel"));
}

TEST_F(GameContent, CrashShowsThePanelRestartReloadsTheLevelAndHomeGoesToTheGarage) {
    loadLevel(kFirstLevel);
    world->run(5);
    VehicleCamera* camera = world->findFirst<VehicleCamera>();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->target);
    // drive the car straight into the first obstacle
    GameObject& obstacle = object("CrashObstacle");
    GameObject& car = *camera->target;
    const Vector3 at = obstacle.transform().position();
    const Vector3 fwd = obstacle.transform().forward();
    car.transform().setPositionAndRotation(at - fwd * 8.0f + Vector3(0, 0.8f, 0), obstacle.transform().rotation());
    car.getComponent<RigidBody>()->setVelocity(fwd * 12.0f);
    ASSERT_TRUE(stepUntil([&] { return shown("CrashPanel"); }, 3.0f));
    EXPECT_EQ(AdsController::banner_hide, 1);
    EXPECT_FALSE(shown("Finish"));

    click("Crash_restart");
    EXPECT_EQ(AdsController::banner_hide, 0);
    EXPECT_EQ(AdsController::adcounter, 1);
    ASSERT_EQ(waitForNewScene(), kFirstLevel);
    world->step();
    EXPECT_FALSE(shown("CrashPanel"));
    EXPECT_TRUE(shown("Finish"));
    ASSERT_NE(world->findFirst<VehicleCamera>(), nullptr);

    // crash again, then home
    camera = world->findFirst<VehicleCamera>();
    world->run(2);
    ASSERT_TRUE(camera->target);
    GameObject& car2 = *camera->target;
    GameObject& obstacle2 = object("CrashObstacle");
    car2.transform().setPositionAndRotation(
        obstacle2.transform().position() - obstacle2.transform().forward() * 8.0f + Vector3(0, 0.8f, 0),
        obstacle2.transform().rotation());
    car2.getComponent<RigidBody>()->setVelocity(obstacle2.transform().forward() * 12.0f);
    ASSERT_TRUE(stepUntil([&] { return shown("CrashPanel"); }, 3.0f));
    click("Crash_home");
    EXPECT_EQ(AdsController::banner_hide, 0);
    EXPECT_EQ(AdsController::adcounter, 1);
    ASSERT_EQ(waitForNewScene(), kHome);
}

}  // namespace

namespace {

// Dearer cars are quicker: the autopilot's time over the same level falls with the price.
TEST_F(GameContent, DearerCarsFinishALevelSooner) {
    Autopilot& pilot = Autopilot::install(*world);
    float last = 1e9f;
    for (int car : {0, 3, 6, 9}) {
        store().setInt("Current_Car", car);
        loadLevel(kFirstLevel + 1);
        stepUntil([&] { return pilot.run().finished || pilot.run().crashed; }, 90.0f);
        ASSERT_TRUE(pilot.run().finished) << "car " << car;
        EXPECT_LT(pilot.run().seconds, last) << "car " << car;
        last = pilot.run().seconds;
    }
}

}  // namespace

namespace {

// The settings panel: the volume is kept and reaches the sounds of later scenes; resetting asks first and then
// leaves the store as a fresh install reads it (the ads switch stays as it was).
TEST_F(GameContent, SettingsKeepTheVolumeAndResetProgressOnlyAfterConfirming) {
    store().setInt("Total_Coin", 900);
    store().setInt("Current_Car", 3);
    store().setInt("PrchasedVehicle3", 1);
    store().setInt("Current_Level_number", 14);
    world->loadScene(kHome);
    world->step();
    EXPECT_EQ(store().getString("AdsEnabled"), "Yes");
    click("SettingsButton");
    ASSERT_TRUE(shown("SettingsPanel"));
    object("VolumeSlider").getComponent<Slider>()->setValue(0.25f);
    EXPECT_EQ(store().getString("Sound_Volume"), "25");

    click("Reset");
    ASSERT_TRUE(shown("ConfirmReset"));
    click("Confirm_no");
    EXPECT_FALSE(shown("ConfirmReset"));
    EXPECT_EQ(store().getInt("Total_Coin"), 900);

    click("Reset");
    click("Confirm_yes");
    for (const char* key : {"Total_Coin", "Current_Car", "PrchasedVehicle3", "Current_Level_number"})
        EXPECT_EQ(store().getInt(key), 0) << key;
    EXPECT_EQ(store().getString("AdsEnabled"), "Yes");
    ASSERT_EQ(waitForNewScene(), kHome);

    // a level's finish song plays at the stored volume
    loadLevel(kFirstLevel);
    AudioSource* song = object("FinishSong").getComponent<AudioSource>();
    ASSERT_NE(song, nullptr);
    EXPECT_NEAR(song->volume, 0.8f * 0.25f, 1e-4f);
}

}  // namespace

namespace {

// A finger held on GO when the finish hides the controls never lifts: the car still comes to rest past the line.
TEST_F(GameContent, TheCarStopsPastTheFinishLineWithTheThrottleStillHeld) {
    loadLevel(kFirstLevel);
    world->run(5);
    VehicleCamera* camera = world->findFirst<VehicleCamera>();
    ASSERT_TRUE(camera && camera->target);
    GameObject& finish = object("Finish");
    GameObject& car = *camera->target;
    const Vector3 fwd = finish.transform().forward();
    car.transform().setPositionAndRotation(finish.transform().position() - fwd * 30.0f - Vector3(0, 1.2f, 0),
                                           finish.transform().rotation());
    car.getComponent<RigidBody>()->setVelocity(fwd * 25.0f);
    camera->CarAccelForward(1.0f);
    ASSERT_TRUE(stepUntil([&] { return !shown("HUD"); }, 4.0f));
    ASSERT_TRUE(stepUntil([&] { return car.getComponent<DriveController>()->roadSpeed() < 1.0f; }, 8.0f));
    EXPECT_GT(car.getComponent<RigidBody>()->position().y,
              finish.transform().position().y - 4.0f);  // still on the road
}

}  // namespace

namespace {

// The stand shows the stored car and only that one, in the car and in the bike garage.
TEST_F(GameContent, GaragesShowOnlyTheStoredVehicle) {
    store().setInt("Current_Car", 4);
    store().setInt("Current_Bike", 3);
    world->loadScene(kHome);
    world->step();
    const Car_Select& garage = *object("Main Camera").getComponent<Car_Select>();
    for (size_t i = 0; i < garage.Car_prefabs.size(); ++i)
        EXPECT_EQ(garage.Car_prefabs[i].vehicle->activeSelf(), i == 4) << i;
    world->loadScene(2);
    world->step();
    const Bike_Select& bikes = *object("Main Camera").getComponent<Bike_Select>();
    ASSERT_EQ(bikes.Bike_prefabs.size(), 5u);
    for (size_t i = 0; i < bikes.Bike_prefabs.size(); ++i) EXPECT_EQ(bikes.Bike_prefabs[i]->activeSelf(), i == 3) << i;
}

}  // namespace
