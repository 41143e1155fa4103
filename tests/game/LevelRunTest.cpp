/*
 * Checks a level run from the start of the scene to a crash or a claimed car, against scenes built
 * as JSON text. levelScene lays out the objects and wires the scripts to them by id, the fixture
 * loads that text under a build index, and the tests then call the handlers or advance world time.
 * Results are read from which objects are shown, from the preference store and from the static
 * AdsController fields. The level markers and the level choice use smaller scenes of their own. A
 * scene must be loaded before finish() is used, since it looks its component up in the current
 * world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/Game_over_script.h"
#include "game/LevelMarkers.h"
#include "game/WinCrackerScript.h"
#include "game/finishScript.h"
#include "game/level_selection.h"
#include "platform/Collider.h"
#include "platform/Log.h"
#include "platform/RigidBody.h"
#include "tests/game/GameFixture.h"

using namespace kb;

namespace {

// Every object that the finish sequence switches, all hidden at the start except the in-level controls.
const std::vector<std::string> kSwitched = {"Finish_panel",        "Victory_Img",
                                            "Coin_panel",          "Car_Claim_panel",
                                            "Car_Unlocked_panel",  "Coin_position",
                                            "Particle_1",          "Particle_2",
                                            "Particle_3",          "Particle_4",
                                            "Particle_5",          "Particle_6",
                                            "After_Finish_camera", "After_Finish_camera_2",
                                            "gameover_panel",      "loadingScreen"};

// Puts a comma before each entry but the first, so a count of 3 gives car0 to car2, and a count of
// 0 gives an empty string that leaves car_Claim an empty list.
std::string claimTemplates(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::string(i ? ", " : "") + R"({"template": "templates/car)" + std::to_string(i) + R"(.json"})";
    return s;
}

// Each generated object ends in a comma because the fixed objects follow it, and each generated
// reference begins with one because it follows the Hide_Ui field. claimCars sets only the length
// of the car_Claim list.
std::string levelScene(int claimCars = 10) {
    std::string objects;
    for (const std::string& n : kSwitched)
        objects += R"({"id": ")" + n + R"(", "name": ")" + n +
                   R"(", "active": false},)"
                   "\n";
    std::string refs;
    // These two are left out because loadingScreen is already wired by hand and gameover_panel
    // belongs to the wall's script. For the others one name serves as both the field and the id it
    // refers to.
    for (const std::string& n : kSwitched)
        if (n != "gameover_panel" && n != "loadingScreen") refs += R"(, ")" + n + R"(": {"ref": ")" + n + R"("})";
    return R"({"objects": [)" + objects + R"(
  {"id": "Car_claim_position", "name": "Car_claim_position", "active": false, "position": [4, 0, 8], "rotation": [0, 90, 0]},
  {"id": "Hide_Ui", "name": "Hide_Ui"},
  {"id": "fake0", "name": "fake0"}, {"id": "fake1", "name": "fake1"},
  {"id": "bar", "name": "bar", "components": [{"type": "Slider"}]},
  {"id": "song", "name": "song", "components": [{"type": "AudioSource"}]},
  {"id": "marker", "name": "marker", "components": [{"type": "level_5"}]},
  {"id": "finish", "name": "finish", "components": [{"type": "finishScript",
     "loadingScreen": {"ref": "loadingScreen"}, "loadingBar": {"ref": "bar"},
     "car_fakes": [{"ref": "fake0"}, {"ref": "fake1"}], "car_Claim": [)" +
           claimTemplates(claimCars) + R"(],
     "game_finish_song": {"ref": "song"}, "Car_claim_position": {"ref": "Car_claim_position"},
     "Hide_Ui": {"ref": "Hide_Ui"})" +
           refs + R"(}]},
  {"id": "wall", "name": "wall", "components": [{"type": "Game_over_script",
     "gameover_panel": {"ref": "gameover_panel"}, "Finish_cube": {"ref": "finish"}}]},
  {"id": "cracker", "name": "cracker", "components": [{"type": "WinCrackerScript",
     "WinCrackerParticle": [{"ref": "Particle_4"}, {"ref": "Particle_6"}]}]}
]})";
}

class LevelRun : public test::GameFixture {
protected:
    // Writes ten templates however many the scene lists. The number in each object's name lets a
    // test tell which car was offered.
    void writeFiles() override {
        for (int i = 0; i < 10; ++i)
            dir.write("templates/car" + std::to_string(i) + ".json",
                      R"({"objects": [{"id": "car", "name": "ClaimCar)" + std::to_string(i) + R"("}]})");
    }
    finishScript& finish() { return tw().component<finishScript>("finish"); }
    // Gathers the whole set, so a comparison fails on an object wrongly left on as well as on one
    // that is missing. The three names added here are not in kSwitched.
    std::set<std::string> shownSet() {
        std::set<std::string> s;
        for (const std::string& n : kSwitched)
            if (shown(n)) s.insert(n);
        for (const char* n : {"Hide_Ui", "Car_claim_position", "finish"})
            if (shown(n)) s.insert(n);
        return s;
    }
};

}  // namespace

// The values are not continuous: level_6 writes 5 but level_7 writes 8, and from there on the
// value is one more than the number in the type.
TEST_F(LevelRun, LevelMarkersWriteTheirValues) {
    const std::pair<const char*, int> markers[] = {
        {"level_1", 0}, {"level_2", 1}, {"level_3", 2},  {"level_4", 3},   {"level_5", 4},   {"level_6", 5},
        {"level_7", 8}, {"level_8", 9}, {"level_9", 10}, {"level_10", 11}, {"level_11", 12}, {"level_12", 13}};
    for (const auto& [type, value] : markers) {
        // No marker writes -1, so the 0 of level_1 has to be a real write, and a value left from
        // the round before cannot pass for the new one.
        store->setInt("Level", -1);
        load(R"({"objects": [{"id": "m", "name": "m", "components": [{"type": ")" + std::string(type) + R"("}]}]})", 9);
        EXPECT_EQ(store->getInt("Level"), value) << type;
    }
}

// An image hides when its index is at or below the stored number: 3 hides images 0 to 3 and leaves
// 4 on, and 40, past the end of the list, hides them all. Image 5 has to stay hidden in each case,
// so unlocking must not switch an image on.
TEST_F(LevelRun, LockImagesHideUpToTheStoredLevelNumber) {
    struct Case {
        int stored;
        std::vector<bool> expected;  // images 0..5; image 5 starts hidden, the others shown
    };
    const Case cases[] = {{3, {false, false, false, false, true, false}},
                          {0, {false, true, true, true, true, false}},
                          {-1, {false, true, true, true, true, false}},  // damaged: read as 0, level 1 open
                          {40, {false, false, false, false, false, false}}};
    for (const Case& c : cases) {
        store->setInt("Current_Level_number", c.stored);
        std::string objects, refs;
        for (int i = 0; i < 6; ++i) {
            objects += R"({"id": "lock)" + std::to_string(i) + R"(", "name": "lock)" + std::to_string(i) +
                       R"(", "active": )" + (i == 5 ? "false" : "true") + "},";
            refs += std::string(i ? ", " : "") + R"({"ref": "lock)" + std::to_string(i) + R"("})";
        }
        load(R"({"objects": [)" + objects + R"({"id": "sel", "name": "sel", "components": [
               {"type": "level_selection", "Lock_imgs": [)" +
                 refs + "]}]}]}",
             1);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(shown("lock" + std::to_string(i)), c.expected[static_cast<size_t>(i)])
                << "stored " << c.stored << ", image " << i;
    }
}

TEST_F(LevelRun, ChoosingALevelNotesItAndLoadsIt) {
    load(R"({"objects": [{"id": "ls", "name": "loadingScreen", "active": false},
        {"id": "bar", "name": "bar", "components": [{"type": "Slider"}]},
        {"id": "sel", "name": "sel", "components": [{"type": "level_selection",
          "loadingScreen": {"ref": "ls"}, "loadingBar": {"ref": "bar"}}]}]})",
         1);
    level_selection& sel = tw().component<level_selection>("sel");
    // Reaches the method by its name, with the level as a Value. No frame runs before the next
    // checks, so the loading view, the stored number and the load must all be in place when the
    // call returns.
    sel.call("Select_Level", Value(12));
    EXPECT_TRUE(shown("loadingScreen"));
    EXPECT_EQ(store->getInt("Level_index_number"), 12);
    ASSERT_TRUE(sel.async);
    EXPECT_EQ(runUntilSceneChanges(), 12);
    EXPECT_NO_THROW(tw().object("scene 12"));
}

TEST_F(LevelRun, FinishSequenceRunsOnItsTimes) {
    load(levelScene(), 9);
    EXPECT_FALSE(shown("fake0"));  // placeholder cars go when the level starts
    EXPECT_FALSE(shown("fake1"));
    finish().touchedBy("Untagged");
    // The wrong tag must not even schedule a later step, which the shown objects alone would not
    // reveal at this moment.
    EXPECT_EQ(world().pendingCallCount(), 0u);

    const double t0 = world().time().time();
    finish().touchedBy("Vehicle");
    EXPECT_EQ(AdsController::adcounter, 1);
    EXPECT_EQ(AdsController::banner_hide, 1);
    EXPECT_EQ(tw().component<AudioSource>("song").playCount(), 1);

    struct Step {
        double at;
        std::set<std::string> shown;
    };
    // Each row is the complete set from that time on, so it also says what has gone. Hide_Ui is
    // absent from the first row because the touch itself hides it, and at 4.5 Particle_1,
    // Particle_2 and Victory_Img make way for the coin panel.
    const Step steps[] = {
        {0.0, {"finish", "Particle_5"}},
        {1.5, {"finish", "Particle_5", "After_Finish_camera", "Particle_1", "Particle_2"}},
        {3.5,
         {"finish", "Particle_5", "After_Finish_camera", "Particle_1", "Particle_2", "Finish_panel", "Victory_Img"}},
        {4.5,
         {"finish", "Particle_5", "After_Finish_camera", "Finish_panel", "Coin_position", "Particle_3", "Coin_panel"}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        if (i > 0) {
            // The wait is worked out from t0 and not from the previous check, so frame rounding
            // does not add up over the steps. For the step at 1.5 it stops near 1.48, where the
            // earlier set must still hold, and the 0.04 below carries the time past 1.5.
            tw().advance(s.at - 0.02 - (world().time().time() - t0));
            EXPECT_EQ(shownSet(), steps[i - 1].shown) << "just before " << s.at;
            // Cleared so that the 1 expected below has to come from this step and not from an
            // earlier one.
            AdsController::banner_hide = 0;
            tw().advance(0.04);
            EXPECT_EQ(AdsController::banner_hide, 1) << "at " << s.at;
        }
        EXPECT_EQ(shownSet(), s.shown) << "at " << s.at;
    }
    tw().advance(5.0);  // the chain ends at the coin panel
    EXPECT_EQ(shownSet(), steps[3].shown);
    EXPECT_EQ(world().pendingCallCount(), 0u);
}

TEST_F(LevelRun, CrashShowsItsPanelAndHidesTheFinish) {
    load(levelScene(), 9);
    Game_over_script& wall = tw().component<Game_over_script>("wall");
    wall.touchedBy("Player");
    EXPECT_FALSE(shown("gameover_panel"));
    wall.touchedBy("Vehicle");
    EXPECT_EQ(AdsController::banner_hide, 1);
    EXPECT_EQ(AdsController::adcounter, 0);
    EXPECT_TRUE(shown("gameover_panel"));
    EXPECT_FALSE(shown("finish"));
    finish().touchedBy("Vehicle");  // a hidden finish cannot be reached
    // Five seconds reaches past the last step of the finish chain, at 4.5, so a chain wrongly
    // started by the hidden finish would show in the checks below.
    tw().advance(5.0);
    EXPECT_TRUE(shown("Hide_Ui"));
    EXPECT_FALSE(shown("Finish_panel"));
    EXPECT_EQ(tw().component<AudioSource>("song").playCount(), 0);
}

TEST_F(LevelRun, CelebrationVolumeSwitchesItsParticlesOnForAnyBody) {
    load(levelScene(), 9);
    // The handler is given neither a tag nor a body, so there is nothing here it could filter on.
    tw().component<WinCrackerScript>("cracker").entered();
    EXPECT_TRUE(shown("Particle_4"));
    EXPECT_TRUE(shown("Particle_6"));
}

// In these cases the offer is the lowest car not owned, except that a current car at the end of
// the list of ten brings car 0, owned or not. When no car is left to offer, j ends at the length
// of the list and the claim falls to the last entry: 9 for ten cars, 2 for three.
TEST_F(LevelRun, ClaimOffersTheNextCarNotOwned) {
    struct Case {
        int cars;
        std::set<int> owned;
        int current;
        int offered;  // -1: none
        int claimed;
    };
    const Case cases[] = {
        {10, {0, 1, 2}, 1, 3, 3},
        {10, {}, 0, 1, 1},  // a fresh store: the starter car counts as owned, as in the garage
        {10, {1, 2}, 1, 3, 3},
        {10, {0, 1, 2}, 9, 0, 0},
        {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, 0, 0},
        {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, -1, 9},
        {3, {0, 1, 2}, 0, -1, 2},  // the claim bound is the length of the list
        {3, {0, 2}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // A new store for each case, put in place before the scene loads, keeps cars bought or
        // claimed in one case from counting as owned in the next.
        store = std::make_shared<MemoryPreferenceStore>();
        world().setService<PreferenceStore>(store);
        for (int i : c.owned) store->setInt("PrchasedVehicle" + std::to_string(i), 1);
        store->setInt("PrchasedVehicle5", c.owned.count(5) ? 1 : 2);  // 2 is not owned
        store->setInt("Current_Car", c.current);
        load(levelScene(c.cars), 9);
        finish().Show_Claim_cars();
        const std::string label = "cars " + std::to_string(c.cars) + ", current " + std::to_string(c.current);
        EXPECT_TRUE(shown("Car_Claim_panel"));
        EXPECT_FALSE(shown("Coin_panel"));
        EXPECT_TRUE(shown("After_Finish_camera_2"));
        if (c.offered < 0) {
            EXPECT_TRUE(finish().offeredCars().empty()) << label;
            EXPECT_EQ(finish().j, c.cars) << label;
        } else {
            ASSERT_EQ(finish().offeredCars().size(), 1u) << label;
            GameObject& car = *finish().offeredCars()[0];
            EXPECT_EQ(car.name(), "ClaimCar" + std::to_string(c.offered)) << label;
            EXPECT_EQ(car.transform().position(), (Vector3{4, 0, 8}));
            const Quaternion want = tw().object("Car_claim_position").transform().rotation();
            // A quaternion and its negative describe the same rotation, so the dot product may be
            // 1 or -1; its absolute value accepts both.
            EXPECT_NEAR(std::fabs(Quaternion::dot(car.transform().rotation(), want)), 1.0f, 1e-5f);
        }
        // No time is advanced after this call, so the store and the panels must already have
        // changed when it returns.
        finish().Claim_car();
        EXPECT_EQ(store->getInt("Current_Car"), c.claimed) << label;
        EXPECT_EQ(store->getInt("PrchasedVehicle" + std::to_string(c.claimed)), 1) << label;
        EXPECT_TRUE(shown("Car_Unlocked_panel"));
        EXPECT_TRUE(shown("Particle_4"));
        EXPECT_FALSE(shown("Car_Claim_panel"));
        EXPECT_EQ(AdsController::banner_hide, 0);
        EXPECT_EQ(AdsController::adcounter, 1);
    }
}

TEST_F(LevelRun, ClaimStepsRunOncePerPress) {
    load(levelScene(), 9);
    finish().Call_Claim_cars();
    // The second press neither replaces the first nor is dropped: each schedules its own offer,
    // which is why two cars are expected at the end.
    finish().Call_Claim_cars();
    EXPECT_EQ(AdsController::banner_hide, 1);
    // The offer is due between 2.65 and 2.75 seconds after the press, and the checks on either
    // side hold it to that window.
    tw().advance(2.65);
    EXPECT_TRUE(finish().offeredCars().empty());
    EXPECT_FALSE(shown("Car_Claim_panel"));
    tw().advance(0.1);
    EXPECT_EQ(finish().offeredCars().size(), 2u);
}

TEST_F(LevelRun, ClaimWithoutClaimCarsWritesNothing) {
    store->setInt("Current_Car", 4);
    load(levelScene(0), 9);
    // Capturing starts after the load, so the single line expected below covers just the two claim
    // calls.
    log::Capture capture;
    finish().Show_Claim_cars();
    finish().Claim_car();
    EXPECT_EQ(store->getInt("Current_Car"), 4);
    // With an empty list, length minus one would be -1, and this is the key such an index would
    // write to.
    EXPECT_EQ(store->getInt("PrchasedVehicle-1"), 0);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(LevelRun, CallInterstitialOnlyAsksForAnAd) {
    load(levelScene(), 9);
    // The handlers tested above leave 0 or 1 here, so 7 makes a write of either value visible.
    AdsController::banner_hide = 7;
    finish().Call_Interstitial();
    EXPECT_EQ(AdsController::adcounter, 1);
    EXPECT_EQ(AdsController::banner_hide, 7);
    EXPECT_EQ(world().routineCount(), 0u);
}

TEST_F(LevelRun, PhysicsContactsAndTriggersReachTheHandlers) {
    load(levelScene(), 9);
    GameObject& car = world().createObject("car");
    car.setTag("Vehicle");
    // The handlers are called directly with hand-made contacts, so no physics step is needed. The
    // three cases are a contact with an object, one with a tag alone, and one with neither filled
    // in.
    Contact byCar;
    byCar.other = &car;
    byCar.otherTag = "Untagged";  // the object's own tag decides
    finish().onContact(byCar);
    EXPECT_TRUE(shown("Particle_5"));
    EXPECT_EQ(AdsController::adcounter, 1);

    TriggerContact throughWall;
    throughWall.otherTag = "Vehicle";  // no object: its tag alone
    tw().component<Game_over_script>("wall").onTriggerEntered(throughWall);
    EXPECT_TRUE(shown("gameover_panel"));

    TriggerContact anything;
    tw().component<WinCrackerScript>("cracker").onTriggerEntered(anything);
    EXPECT_TRUE(shown("Particle_6"));
}

// The car, a physics body tagged "Vehicle", drops onto the finish; after a crash the same drop does nothing.
TEST_F(LevelRun, CarLandingOnTheFinishStartsTheSequenceUnlessItCrashed) {
    for (bool crashed : {false, true}) {
        load(levelScene(), 9);
        // If boxes are centred on their objects, the finish's top is at 0.5 and the underside of
        // the car, placed at height 2, is at 1.5. That one unit of fall takes about 0.45 s under
        // ordinary gravity, well within the second advanced below.
        tw().object("finish").addComponent<BoxCollider>().setSize({10, 1, 10});
        // The crash comes before the car exists, so the finish and its new collider are already
        // hidden when the car drops.
        if (crashed) tw().component<Game_over_script>("wall").touchedBy("Vehicle");
        GameObject& car = world().createObject("car");
        car.setTag("Vehicle");
        car.transform().setPosition({0, 2, 0});
        car.addComponent<BoxCollider>().setSize({1, 1, 1});
        car.addComponent<RigidBody>();
        tw().advance(1.0);
        EXPECT_EQ(shown("Particle_5"), !crashed);
        EXPECT_EQ(tw().component<AudioSource>("song").playCount(), crashed ? 0 : 1);
    }
}
