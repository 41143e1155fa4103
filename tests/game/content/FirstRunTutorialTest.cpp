// The first-run tutorial on level 1, as a new player meets it: each step shown for the device last used and
// passed by any device through the car's input, skipping in every way, and never again once done or skipped.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/UiSystem.h"
#include "game/FirstRunTutorial.h"
#include "game/InputBindings.h"
#include "game/LevelTimer.h"
#include "platform/Log.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "tests/game/content/GameContentFixture.h"

using namespace kb;

namespace {

class Tutorial : public GameContent {
protected:
    FirstRunTutorial& tutorial() { return *world->findFirst<FirstRunTutorial>(); }
    LevelTimer& timer() { return *world->findFirst<LevelTimer>(); }
    void startLevel1() {
        loadLevel(kFirstLevel);
        ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 2.0f));
        click("Info_ok");
        ASSERT_TRUE(stepUntil([&] { return timer().racing(); }, 4.0f));
        world->step();
    }
    std::string text(const std::string& name) { return object(name).getComponent<Text>()->text; }
    // A finger held on an on-screen control (and lifted by `lift`).
    void touch(const std::string& control, bool down) {
        UiSystem::of(*world)->layout();
        const Vector2 at = object(control).getComponent<UiRect>()->screenRect().center();
        down ? world->input().touchBegan(1, at) : world->input().touchEnded(1, at);
    }
};

// Every step by another device: the prompt names its keys, glyphs or on-screen control; the step passes when the
// car's input shows it, and "Good!" leads to the next. The last one stores that it is done.
TEST_F(Tutorial, EachStepShowsTheLastDeviceAndPassesThroughTheCarsInput) {
    ASSERT_NO_FATAL_FAILURE(startLevel1());
    ASSERT_TRUE(shown("Tutorial"));
    struct Step {
        TutorialStep step;
        const char* device;
        std::function<void(bool)> hold;  // presses (true) or lets go (false)
        const char* badge;               // the first badge's label, or "" for none (touch)
        const char* ring;                // the ring shown, or ""
    };
    Input& in = world->input();
    // A press of the device that does nothing in a level makes it the last one used.
    auto use = [&](const std::string& device) {
        if (device == "keys") {
            tapKey(Key::End);
        } else if (device == "pad") {
            in.pressPadButton(PadButton::DPadUp);
            world->step();
            in.releasePadButton(PadButton::DPadUp);
        } else {
            in.touchBegan(2, {640, 400});
            world->step();
            in.touchEnded(2, {640, 400});
        }
        world->step();
    };
    const Step steps[] = {
        {TutorialStep::Steer, "keys", [&](bool d) { d ? in.pressKey(Key::D) : in.releaseKey(Key::D); }, "A", ""},
        {TutorialStep::Throttle, "pad", [&](bool d) { in.setControllerAxis("RightTrigger", d ? 0.8f : 0.0f); }, "RT",
         ""},
        {TutorialStep::Brake, "touch", [&](bool d) { touch("Reverse", d); }, "", "Reverse_ring"},
        {TutorialStep::Boost, "keys", [&](bool d) { d ? in.pressKey(Key::LeftShift) : in.releaseKey(Key::LeftShift); },
         "Left Shift", ""},
        {TutorialStep::Reset, "pad",
         [&](bool d) { d ? in.pressPadButton(PadButton::Y) : in.releasePadButton(PadButton::Y); }, "Y", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.device);
        ASSERT_EQ(tutorial().step(), s.step);
        use(s.device);
        world->run(20);
        EXPECT_EQ(tutorial().step(), s.step) << "nothing done yet";
        if (*s.badge) {
            EXPECT_EQ(text("Tutorial_badge0_label"), s.badge);
        } else {
            EXPECT_FALSE(shown("Tutorial_badge0")) << "a touch step shows no badge";
        }
        if (*s.ring) {
            EXPECT_TRUE(shown(s.ring));
        }
        s.hold(true);
        ASSERT_TRUE(stepUntil([&] { return text("Tutorial_prompt") == "Good!"; }, 1.0f));
        s.hold(false);
        if (*s.ring) {
            EXPECT_FALSE(shown(s.ring)) << "the ring goes with the step";
        }
        world->run(60);
    }
    EXPECT_TRUE(tutorial().finished());
    EXPECT_FALSE(shown("Tutorial"));
    EXPECT_EQ(store().getString("Tutorial_Done"), "1");

    ASSERT_NO_FATAL_FAILURE(startLevel1());
    world->run(120);
    EXPECT_FALSE(shown("Tutorial")) << "never again";
}

TEST_F(Tutorial, SkippingEndsItForGood) {
    struct Case {
        const char* how;
        std::function<void(Input&)> press, release;
    } cases[] = {
        {"Tab", [](Input& in) { in.pressKey(Key::Tab); }, [](Input& in) { in.releaseKey(Key::Tab); }},
        {"pad B", [](Input& in) { in.pressPadButton(PadButton::B); },
         [](Input& in) { in.releasePadButton(PadButton::B); }},
        {"SKIP", [&](Input&) { click("Tutorial_skip"); }, [](Input&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        store().setString("Tutorial_Done", "0");
        ASSERT_NO_FATAL_FAILURE(startLevel1());
        ASSERT_TRUE(shown("Tutorial"));
        c.press(world->input());
        world->step();
        c.release(world->input());
        world->step();
        EXPECT_FALSE(shown("Tutorial"));
        EXPECT_EQ(store().getString("Tutorial_Done"), "1");
    }
    // Tab bound to an action does that action and skips nothing; the panel says no Tab then
    store().setString("Tutorial_Done", "0");
    InputBindings::of(*world).setKey(store(), PlayerAction::Boost, Key::Tab);
    ASSERT_NO_FATAL_FAILURE(startLevel1());
    tapKey(Key::Tab);
    EXPECT_TRUE(shown("Tutorial"));
    EXPECT_EQ(text("Tutorial_skip_hint"), "");
}

// Leaving midway (a restart, a crash) shows it again next time from the first step; a value the store should not
// hold warns once and shows it.
TEST_F(Tutorial, ARunLeftMidwayOrABadStoredValueShowsItAgain) {
    ASSERT_NO_FATAL_FAILURE(startLevel1());
    world->input().pressKey(Key::D);
    ASSERT_TRUE(stepUntil([&] { return tutorial().step() == TutorialStep::Throttle; }, 2.0f));
    world->input().releaseKey(Key::D);
    ASSERT_NO_FATAL_FAILURE(startLevel1());
    EXPECT_TRUE(shown("Tutorial"));
    EXPECT_EQ(tutorial().step(), TutorialStep::Steer);
    EXPECT_EQ(store().getString("Tutorial_Done"), "");

    store().setString("Tutorial_Done", "yes");
    log::Capture logs;
    ASSERT_NO_FATAL_FAILURE(startLevel1());
    EXPECT_TRUE(shown("Tutorial"));
    EXPECT_EQ(logs.count("Stored \"Tutorial_Done\" = \"yes\" is neither 1 nor 0; using 0 (the tutorial shows)"), 1);
    EXPECT_EQ(store().getString("Tutorial_Done"), "yes") << "left as it was";
}

}  // namespace
