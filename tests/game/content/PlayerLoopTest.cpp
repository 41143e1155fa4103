// The loop around a level as a player meets it: the start (race information, countdown), the pause menu, times
// and records, stars, and the settings reached from the pause menu.
#include <gtest/gtest.h>

#include <cstring>

#include "ads/AdsController.h"
#include "engine/ui/UiSystem.h"
#include "game/CollectingEffectController.h"
#include "game/FinishRecorder.h"
#include "game/GameSettings.h"
#include "game/InputBindings.h"
#include "game/LevelTimer.h"
#include "game/PauseMenu.h"
#include "game/RaceRecords.h"
#include "game/RoadCoin.h"
#include "game/SplitGate.h"
#include "game/finishScript.h"
#include "platform/DriveController.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/RigidBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "spline/SplineFormer.h"
#include "tests/game/content/PlayerLoopFixture.h"
#include "vehicle/PoliceLights.h"
#include "vehicle/VehicleCamera.h"

using namespace kb;

namespace {

TEST_F(PlayerLoop, TheCarWaitsForTheRaceInformationAndTheCountdown) {
    loadLevel(kFirstLevel);
    world->input().pressKey(Key::W);
    ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 2.0f));
    world->run(60);
    EXPECT_EQ(timer().phase(), LevelTimer::Phase::Waiting);
    EXPECT_FLOAT_EQ(timer().elapsed(), 0.0f);
    EXPECT_FALSE(shown("SteerLeft")) << "the touch controls wait too";
    EXPECT_EQ(camera().carScript->input.throttleForward, 0.0f);
    click("Info_ok");
    world->step();
    EXPECT_EQ(timer().phase(), LevelTimer::Phase::Countdown);
    EXPECT_EQ(object("Countdown").getComponent<Text>()->text, "3");
    ASSERT_TRUE(stepUntil([&] { return timer().racing(); }, 4.0f));
    world->run(30);
    EXPECT_GT(camera().carScript->input.throttleForward, 0.0f);
    EXPECT_TRUE(shown("SteerLeft"));
    EXPECT_GT(timer().elapsed(), 0.4f);
    const std::string label = object("Timer").getComponent<Text>()->text;
    EXPECT_EQ(label.substr(0, 5), "0:00.") << label;
}

// A pause of any length leaves the world exactly where it stopped: the same frames after the pause give the same
// state, to the bit, as a run that never paused.
TEST_F(PlayerLoop, PauseAndResumeKeepTheWorldBitForBit) {
    auto drive = [&](bool withPause) {
        startRace(kFirstLevel);
        world->input().pressKey(Key::W);
        world->run(90);
        if (withPause) {
            tapKey(Key::Escape);
            EXPECT_TRUE(pause().isPaused());
            EXPECT_TRUE(shown("PausePanel"));
            EXPECT_FALSE(shown("SteerLeft"));
            const Snapshot stopped = snapshot();
            world->input().pressKey(Key::G);  // a reset or a view change waits for the game
            world->run(200);
            EXPECT_TRUE(snapshot() == stopped);
            world->input().releaseKey(Key::G);
            click("Pause_resume");
            EXPECT_FALSE(shown("PausePanel"));
        } else {
            world->run(1);  // the frame Escape went down still ran
        }
        world->run(120);
        return snapshot();
    };
    const Snapshot paused = drive(true);
    open();
    const Snapshot straight = drive(false);
    EXPECT_TRUE(paused == straight);
    EXPECT_GT(paused.elapsed, 3.0f);
}

TEST_F(PlayerLoop, ThePauseKeyPadStartAndFocusLossPauseAndTheFinishChainWaits) {
    startRace(kFirstLevel);
    tapKey(Key::P);
    EXPECT_TRUE(pause().isPaused());
    world->input().pressPadButton(PadButton::B);  // B in the menu resumes
    world->step();
    EXPECT_FALSE(pause().isPaused());
    world->input().releasePadButton(PadButton::B);
    world->input().pressPadButton(PadButton::Start);
    world->step();
    EXPECT_TRUE(pause().isPaused());
    world->input().releasePadButton(PadButton::Start);
    click("Pause_resume");
    world->input().loseFocus();
    world->step();
    EXPECT_TRUE(pause().isPaused());
    click("Pause_resume");

    // the finish chain's delayed steps wait on game time
    finishScript& finish = *object("Finish").getComponent<finishScript>();
    finish.touchedBy("Vehicle");
    world->run(30);
    pause().Pause();
    world->run(600);
    EXPECT_FALSE(shown("FinishPanel"));
    pause().Resume();
    ASSERT_TRUE(stepUntil([&] { return shown("FinishPanel"); }, 3.6f));
}

TEST_F(PlayerLoop, RestartAndHomeFromThePauseMenu) {
    startRace(kFirstLevel + 1);
    tapKey(Key::Escape);
    click("Pause_restart");
    EXPECT_FALSE(pause().isPaused());
    EXPECT_EQ(world->time().timeScale(), 1.0f);
    EXPECT_EQ(waitForNewScene(), kFirstLevel + 1);

    startRace(kFirstLevel);
    tapKey(Key::Escape);
    click("Pause_settings");
    EXPECT_TRUE(shown("SettingsPanel"));
    tapKey(Key::Escape);  // closes the settings, the menu stays
    EXPECT_FALSE(shown("SettingsPanel"));
    EXPECT_TRUE(pause().isPaused());
    click("Pause_home");
    EXPECT_EQ(waitForNewScene(), kHome);
    EXPECT_EQ(world->time().timeScale(), 1.0f);
}

// Coins reward progress, not repeats: new stars and new best times pay, a finish that improves neither pays
// nothing; the briefing states the times of the stars and the rule, the finish panel how far the next star was.
TEST_F(PlayerLoop, CoinsRewardNewStarsAndRecordsNotRepeats) {
    struct Coins {
        int oldStars, newStars;
        bool record;
        int coins;
    };
    for (const Coins& c : {Coins{0, 3, true, 500}, Coins{0, 1, true, 300}, Coins{1, 3, true, 400},
                           Coins{3, 3, true, 200}, Coins{3, 3, false, 0}, Coins{3, 1, false, 0}})
        EXPECT_EQ(RaceRecords::coinsFor(c.oldStars, c.newStars, c.record), c.coins) << c.oldStars << c.newStars;
    EXPECT_EQ(RaceRecords::nextMedalText(51.0f, 40.0f), "1 star; 2 stars were 0:01.00 faster");
    EXPECT_EQ(RaceRecords::nextMedalText(41.5f, 40.0f), "2 stars; 3 stars were 0:01.50 faster");
    EXPECT_EQ(RaceRecords::nextMedalText(39.0f, 40.0f), "3 stars: every star of the level");

    FinishRecorder* first = finishAfter(2.0f, 1.8f);  // 2 stars, the first record
    const std::string briefing = anyObject("Info_goal").getComponent<Text>()->text;
    EXPECT_EQ(briefing.rfind("3 stars within ", 0), 0u) << briefing;
    EXPECT_NE(briefing.find("100 for each new star, 200 for a new best time"), std::string::npos) << briefing;
    EXPECT_EQ(first->coinsEarned(), 400);
    EXPECT_EQ(anyObject("Coin_reward").getComponent<Text>()->text, "+400");
    EXPECT_EQ(anyObject("CoinEffect").getComponent<CollectingEffectController>()->_callQuantity, 8);
    EXPECT_EQ(anyObject("Finish_medal").getComponent<Text>()->text.rfind("2 stars; 3 stars were 0:00.", 0), 0u);
    FinishRecorder* again = finishAfter(2.5f, 1.8f);  // slower, the same stars
    EXPECT_EQ(again->coinsEarned(), 0);
    EXPECT_EQ(anyObject("Coin_reward").getComponent<Text>()->text, "+0: no new star or best");
    FinishRecorder* better = finishAfter(1.5f, 1.8f);  // the third star and a record
    EXPECT_EQ(better->coinsEarned(), 300);
}

TEST_F(PlayerLoop, StarsByTimeAndTheBestTimeIsKept) {
    struct Case {
        float seconds, target;
        int stars;
    };
    for (const Case& c : {Case{40.0f, 40.0f, 3}, Case{40.01f, 40.0f, 2}, Case{50.0f, 40.0f, 2}, Case{50.1f, 40.0f, 1}})
        EXPECT_EQ(RaceRecords::starsFor(c.seconds, c.target), c.stars) << c.seconds;
    EXPECT_EQ(RaceRecords::format(6542), "1:05.42");
    EXPECT_EQ(RaceRecords::formatSeconds(0.0f), "0:00.00");

    // a finish records its time; a slower one keeps the better; a faster one replaces it
    store().setInt("Current_Car", 5);  // class B
    FinishRecorder* first = finishAfter(2.0f);
    EXPECT_TRUE(first->newRecord());
    EXPECT_EQ(first->starsEarned(), 3);
    const int best = store().getInt(RaceRecords::timeKey(kFirstLevel, "B"));
    EXPECT_NEAR(best, RaceRecords::toCentiseconds(timer().elapsed()), 0);
    EXPECT_FALSE(timer().racing());
    EXPECT_EQ(store().getInt(RaceRecords::starsKey(kFirstLevel, "B")), 3);
    EXPECT_EQ(first->bestText->text, "BEST " + RaceRecords::format(best));
    ASSERT_TRUE(stepUntil([&] { return shown("Finish_best"); }, 4.0f));
    EXPECT_TRUE(shown("Finish_record")) << "the finish panel marks the new record";

    FinishRecorder* slower = finishAfter(3.0f);
    EXPECT_FALSE(slower->newRecord());
    EXPECT_EQ(store().getInt(RaceRecords::timeKey(kFirstLevel, "B")), best);
    EXPECT_EQ(slower->bestText->text, "BEST " + RaceRecords::format(best));
    ASSERT_TRUE(stepUntil([&] { return shown("Finish_best"); }, 4.0f)) << "the finish panel shows it";
    EXPECT_FALSE(shown("Finish_record"));

    // a finish well over the target: one star, in the panel's row and the victory sequence's row alike
    FinishRecorder* late = finishAfter(2.0f, 1.0f);
    EXPECT_EQ(late->starsEarned(), 1);
    ASSERT_TRUE(stepUntil([&] { return shown("Star0") && shown("RunStar0"); }, 6.0f)) << "both rows show";
    for (const char* row : {"RunStar", "Star"}) {
        int bright = 0;
        for (int j = 0; j < 3; ++j) {
            const Image* star = object(row + std::to_string(j)).getComponent<Image>();
            if (star->color.a == 1.0f) ++bright;
        }
        EXPECT_EQ(bright, 1) << row;
    }

    FinishRecorder* faster = finishAfter(1.0f);
    EXPECT_TRUE(faster->newRecord());
    EXPECT_LT(store().getInt(RaceRecords::timeKey(kFirstLevel, "B")), best);
    EXPECT_EQ(store().getInt(RaceRecords::timeKey(kFirstLevel, "C")), 0) << "another class keeps its own";

    // the level choice shows it with the selected car's class
    world->loadScene(kLevelChoice);
    world->step();
    EXPECT_EQ(object("Level1_best").getComponent<Text>()->text,
              RaceRecords::format(store().getInt(RaceRecords::timeKey(kFirstLevel, "B"))));
    EXPECT_EQ(object("Level2_best").getComponent<Text>()->text, "--:--.--");
    // and its stars: the earned ones lit, the others dark
    const int stars = store().getInt(RaceRecords::starsKey(kFirstLevel, "B"));
    ASSERT_EQ(stars, 3);
    for (int j = 0; j < 3; ++j) {
        const Color lit = anyObject("Level1_star" + std::to_string(j)).getComponent<Image>()->color;
        const Color dark = anyObject("Level2_star" + std::to_string(j)).getComponent<Image>()->color;
        EXPECT_FALSE(lit == dark) << j;
    }
}

TEST_F(PlayerLoop, BadStoredValuesFallBackWithAWarning) {
    store().setInt(RaceRecords::timeKey(kFirstLevel, "C"), -5);
    store().setInt(RaceRecords::starsKey(kFirstLevel, "C"), 7);
    store().setInt(RaceRecords::timeKey(kFirstLevel + 1, "C"), 2345);  // a time with stars no finish gives
    store().setInt(RaceRecords::starsKey(kFirstLevel + 1, "C"), 4);
    store().setString("Bind_Key_Throttle", "NoSuchKey");
    store().setString("Bind_Pad_Boost", "Trigger9");
    store().setString("Sound_Volume", "loud");
    store().setString("Display_Size", "12x7");
    log::Capture capture;
    world->loadScene(kLevelChoice);
    world->step();
    EXPECT_EQ(object("Level1_best").getComponent<Text>()->text, "--:--.--");
    EXPECT_EQ(object("Level2_best").getComponent<Text>()->text, "--:--.--");
    startRace(kFirstLevel);
    world->input().pressKey(Key::W);  // the default key still drives
    world->run(20);
    EXPECT_GT(camera().carScript->input.throttleForward, 0.0f);
    EXPECT_EQ(InputBindings::of(*world).pad(PlayerAction::Boost), PadButton::A);
    for (const char* key : {"Best_Time_9_C", "Stars_10_C", "Bind_Key_Throttle", "Bind_Pad_Boost", "Sound_Volume"}) {
        bool warned = false;
        for (const auto& line : capture.lines())
            warned = warned || (line.level == log::Level::Warning && line.text.find(key) != std::string::npos);
        EXPECT_TRUE(warned) << key;
    }
    // a record after the bad one replaces it
    object("Finish").getComponent<FinishRecorder>()->touchedBy("Vehicle");
    EXPECT_GT(store().getInt(RaceRecords::timeKey(kFirstLevel, "C")), 0);
    EXPECT_EQ(store().getInt(RaceRecords::starsKey(kFirstLevel, "C")), 3);
}

}  // namespace

namespace {

// Everything the game defines is met in every level: coins on the road (picked up by driving through them and
// credited by the interface's coin display), the collect call, the interstitial call and the skip on the
// finish chain, and the light switch of the police car.
TEST_F(PlayerLoop, EveryLevelOffersItsCoinsAndItsFinishChainCalls) {
    auto bound = [&](const char* button, const char* method) {
        GameObject* g = nullptr;  // shown or not
        world->forEachObject([&](GameObject& o) {
            if (o.name() == button) g = &o;
        });
        const Button* b = g ? g->getComponent<Button>() : nullptr;
        if (!b) return false;
        for (const UiBinding& u : b->onClick)
            if (u.method == method && u.target) return true;
        return false;
    };
    for (int level = kFirstLevel; level <= kLastLevel; ++level) {
        SCOPED_TRACE("build index " + std::to_string(level));
        loadLevel(level);
        EXPECT_TRUE(bound("Collect", "Call_collectItem"));
        EXPECT_TRUE(bound("ClaimCars", "Call_Interstitial"));
        EXPECT_TRUE(bound("SkipLevel", "Skip_it"));
        EXPECT_TRUE(bound("Lights", "PoliceLightSwitch"));
        std::vector<GameObject*> coins;
        world->forEachObject([&](GameObject& g) {
            if (g.getComponent<RoadCoin>() && g.getComponent<CollectableItem>()) coins.push_back(&g);
        });
        ASSERT_GE(coins.size(), 1u);
        // and the splits across it: a ray down from each meets the road too
        for (int j = 0; j < 3; ++j) {
            GameObject& gate = anyObject("SplitGate" + std::to_string(j));
            ASSERT_NE(gate.getComponent<SplitGate>(), nullptr);
            EXPECT_EQ(gate.getComponent<SplitGate>()->index, j);
            coins.push_back(&gate);
        }
        // each sits over the road, within its width: a ray down from it meets the road's collider
        for (GameObject* c : coins) {
            const Vector3 p = c->transform().position();
            const auto hit = PhysicsWorld::of(*world).raycast(p, Vector3(0, -1, 0), 3.0f);
            ASSERT_TRUE(hit.has_value()) << c->name();
            const Transform* road = hit->gameObject->transform().parent();
            EXPECT_TRUE(road && road->gameObject().getComponent<SplineFormer>())
                << c->name() << " over " << hit->gameObject->name();
        }
    }
    // a pickup credits its coin at the interface's display
    loadLevel(kFirstLevel);
    const int before = store().getInt("Total_Coin");
    std::vector<RoadCoin*> coins = world->findAll<RoadCoin>();
    ASSERT_FALSE(coins.empty());
    coins[0]->onTriggerEntered(TriggerContact{camera().target.get(), "Vehicle"});
    ASSERT_TRUE(stepUntil([&] { return store().getInt("Total_Coin") == before + 50; }, 3.0f));
    EXPECT_EQ(anyObject("HudCoins_text").getComponent<Text>()->text, std::to_string(before + 50));
}

}  // namespace

namespace {

// The interface never lies under the ad banner: while it shows (on the race information), the top row of the
// driving interface stands below it; when it goes, the row goes back.
TEST_F(PlayerLoop, TheTopOfTheInterfaceStaysClearOfTheBanner) {
    world->loadScene(kHome);  // the ads controller lives from here on
    world->step();
    ASSERT_NO_FATAL_FAILURE(openLevelWithTheBanner(kFirstLevel));
    AdsController* ads = AdsController::instance.get();
    UiSystem::of(*world)->layout();
    const Rect banner = ads->bannerRect();
    for (const char* name : {"LevelName", "Timer", "PauseButton", "ViewSwitch", "RestartLevel"}) {
        const Rect r = anyObject(name).getComponent<UiRect>()->screenRect();
        EXPECT_LE(r.y + r.height, banner.y + 0.5f) << name << " reaches into the banner";
    }
    const float shifted = anyObject("LevelName").getComponent<UiRect>()->anchoredPosition.y;
    click("Info_ok");  // the banner goes while driving
    ASSERT_TRUE(stepUntil([&] { return ads->bannerRect().height == 0.0f; }, 2.0f));
    world->step();
    EXPECT_GT(object("LevelName").getComponent<UiRect>()->anchoredPosition.y, shifted);
}

}  // namespace

namespace {

// The police car (the Marlin) carries a light bar: its LIGHTS button, the L key and the pad's right stick switch
// it; its two lamps flash in turn on game time, so a pause holds them; other cars show no LIGHTS button.
TEST_F(PlayerLoop, ThePoliceCarsLightsFlashAndOtherCarsHaveNone) {
    store().setInt("Current_Car", 0);
    startRace(kFirstLevel);
    world->step();
    EXPECT_FALSE(shown("Lights")) << "the starter car has no light bar";
    EXPECT_EQ(camera().target->getComponent<PoliceLights>(), nullptr);
    tapKey(Key::L);  // nothing to switch, nothing happens

    store().setInt("Current_Car", 4);
    startRace(kFirstLevel);
    world->step();
    ASSERT_TRUE(shown("Lights"));
    PoliceLights* lights = camera().target->getComponent<PoliceLights>();
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->lamps.size(), 2u);
    auto lit = [&] {
        int n = 0, which = -1;
        for (size_t i = 0; i < lights->lamps.size(); ++i)
            if (lights->lamps[i]->activeInHierarchy()) ++n, which = static_cast<int>(i);
        return n == 1 ? which : -n - 1;  // -1: none lit
    };
    EXPECT_EQ(lit(), -1);
    click("Lights");
    world->step();
    const int first = lit();
    ASSERT_GE(first, 0);
    ASSERT_TRUE(stepUntil([&] { return lit() == 1 - first; }, 0.5f)) << "the other lamp takes over";

    tapKey(Key::Escape);  // paused: the lamps hold
    const int held = lit();
    world->run(60);
    EXPECT_EQ(lit(), held);
    tapKey(Key::Escape);

    tapKey(Key::L);
    EXPECT_EQ(lit(), -1) << "L switches them off";
    world->input().pressPadButton(PadButton::RightStick);
    world->step();
    world->input().releasePadButton(PadButton::RightStick);
    world->step();
    EXPECT_GE(lit(), 0) << "the right stick switches them on";
}

}  // namespace

namespace {

// A finished level can be driven again to beat its time: once COLLECT has sent the coins off, RETRY on the coin
// panel loads it again, after they have all landed (before COLLECT only SKIP leaves, as before).
TEST_F(PlayerLoop, AFinishedLevelCanBeRetriedOnceItsCoinsAreCollected) {
    startRace(kFirstLevel);
    object("Finish").getComponent<finishScript>()->touchedBy("Vehicle");
    ASSERT_TRUE(stepUntil([&] { return shown("Collect"); }, 10.0f));
    EXPECT_FALSE(shown("RetryLevel"));
    const int before = store().getInt("Total_Coin");
    click("Collect");
    ASSERT_TRUE(stepUntil([&] { return shown("RetryLevel"); }, 10.0f));
    click("RetryLevel");  // at once, while the coins still fly to their display
    EXPECT_EQ(waitForNewScene(), kFirstLevel);
    EXPECT_EQ(store().getInt("Total_Coin"), before + 500) << "every coin landed before the level went";
    ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 2.0f)) << "a fresh start";
}

}  // namespace
