#include <gtest/gtest.h>

#include <functional>

#include "platform/Input.h"
#include "platform/Log.h"

using namespace kb;

TEST(Input, EveryKeyNameRoundTrips) {
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        const Key k = static_cast<Key>(i);
        ASSERT_EQ(keyFromName(keyName(k)), k) << keyName(k);
    }
    EXPECT_EQ(keyName(Key::X), "X");
    EXPECT_EQ(keyFromName("7"), Key::Alpha7);
    EXPECT_FALSE(keyFromName("NoSuchKey"));
}

TEST(Input, KeysAreDownForOneFrameAndHeldUntilReleased) {
    Input in;
    in.pressKey(Key::G);
    in.beginFrame(0.02f);
    EXPECT_TRUE(in.keyDown(Key::G));
    EXPECT_TRUE(in.key(Key::G));
    in.beginFrame(0.02f);
    EXPECT_FALSE(in.keyDown(Key::G));
    EXPECT_TRUE(in.key(Key::G));
    in.releaseKey(Key::G);
    in.beginFrame(0.02f);
    EXPECT_TRUE(in.keyUp(Key::G));
    EXPECT_FALSE(in.key(Key::G));
}

TEST(Input, KeyboardAxisSmoothsAndSnapsOnReversal) {
    Input in;
    in.pressKey(Key::D);
    in.beginFrame(0.1f);
    // One 0.1 s frame moves the axis by 0.3, a rate of 3 per second, while axisRaw goes straight
    // to 1. Ten more frames would add 3.0, so the exact 1.0 below also proves the clamp.
    EXPECT_NEAR(in.axis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_EQ(in.axisRaw("Horizontal"), 1.0f);
    for (int i = 0; i < 10; ++i) in.beginFrame(0.1f);
    EXPECT_EQ(in.axis("Horizontal"), 1.0f);
    in.releaseKey(Key::D);
    in.pressKey(Key::LeftArrow);
    in.beginFrame(0.1f);
    EXPECT_NEAR(in.axis("Horizontal"), -0.3f, 1e-5f);  // reversal starts from 0
    in.setControllerAxis("Horizontal", 0.9f);
    EXPECT_EQ(in.axis("Horizontal"), 0.9f);  // the stronger of stick and keys
}

TEST(Input, TouchesHavePhasesAndPerFrameMovement) {
    Input in;
    in.touchBegan(3, {100, 100});
    in.beginFrame(0.02f);
    // The 3 is the caller's id for the touch, while touch(0) takes a position in the current list.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    in.touchMoved(3, {110, 95});
    in.beginFrame(0.02f);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0).deltaPosition, Vector2(10, -5));
    in.beginFrame(0.02f);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touch(0).deltaPosition, Vector2(0, 0));
    in.touchEnded(3, {110, 95});
    in.beginFrame(0.02f);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    // An ended touch stays listed for one frame with phase Ended, then drops out.
    in.beginFrame(0.02f);
    EXPECT_EQ(in.touchCount(), 0);
}

// A script (or a device) that never lets go must not grow the touches every reader walks each frame.
TEST(Input, TouchesBeyondTheDeviceCountAreRefusedWithOneWarning) {
    log::Capture capture;
    Input in;
    in.setMaxTouches(3);
    for (int id = 0; id < 1000; ++id) in.touchBegan(id, {float(id), 10});
    in.beginFrame(0.02f);
    ASSERT_EQ(in.touchCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(in.touch(i).fingerId, i);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"input: 997 touches began while 3 were held, the most this "
                                                        "device tracks; they are ignored until lifted"});
    // A refused finger's moves and end find nothing; more begins while full are not said again.
    in.touchMoved(500, {1, 1});
    in.touchEnded(501, {1, 1});
    in.touchBegan(2000, {1, 1});
    in.beginFrame(0.02f);
    EXPECT_EQ(in.touchCount(), 3);
    EXPECT_EQ(capture.texts().size(), 1u);
    // A lifted finger makes room, in the same frame as a new one begins; the limit, once hit again, warns again.
    in.touchEnded(1, {1, 10});
    in.touchBegan(7, {7, 10});
    in.beginFrame(0.02f);
    ASSERT_EQ(in.touchCount(), 4);
    EXPECT_EQ(in.touch(3).fingerId, 7);
    EXPECT_EQ(in.touch(3).phase, TouchPhase::Began);
    in.touchEnded(7, {7, 10});
    in.beginFrame(0.02f);
    in.touchBegan(8, {8, 10});
    in.touchBegan(9, {9, 10});
    in.beginFrame(0.02f);
    EXPECT_EQ(in.touchCount(), 3);
    EXPECT_EQ(capture.texts().back(),
              "input: 1 touch began while 3 were held, the most this device tracks; it is "
              "ignored until lifted");
    EXPECT_EQ(capture.texts().size(), 2u);
}

TEST(Input, TheDefaultLimitIsAPhonesTenFingers) {
    Input in;
    EXPECT_EQ(in.maxTouches(), 10);
    in.setMaxTouches(0);  // a device that reports nothing keeps the default
    EXPECT_EQ(in.maxTouches(), 10);
    for (int id = 0; id < 11; ++id) in.touchBegan(id, {0, 0});
    log::Capture capture;
    in.beginFrame(0.02f);
    EXPECT_EQ(in.touchCount(), 10);
}

// A trigger is an axis and a button: down once past half way, held until below 0.4; a press the frame
// withheld (an ad on screen) is not held again until the trigger is let go; a press as a button pulls it fully.
TEST(Input, ATriggerIsAnAxisAndAButton) {
    Input in;
    struct Step {
        float value;
        bool withhold;
        bool down, held, up;
    } steps[] = {{0.3f, false, false, false, false}, {0.6f, false, true, true, false},
                 {0.45f, false, false, true, false}, {0.35f, false, false, false, true},
                 {0.9f, true, false, false, false},  {0.9f, false, false, false, false},
                 {0.0f, false, false, false, false}, {0.5f, false, true, true, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        in.setControllerAxis("LeftTrigger", s.value);
        in.beginFrame(0.02f);
        if (s.withhold) in.withholdFrame();
        EXPECT_EQ(in.padButtonDown(PadButton::LeftTrigger), s.down);
        EXPECT_EQ(in.padButton(PadButton::LeftTrigger), s.held);
        EXPECT_EQ(in.padButtonUp(PadButton::LeftTrigger), s.up);
        EXPECT_FLOAT_EQ(in.padValue(PadButton::LeftTrigger), s.value);
        EXPECT_FALSE(in.padButton(PadButton::RightTrigger));
    }
    in.pressPadButton(PadButton::RightTrigger);
    in.beginFrame(0.02f);
    EXPECT_TRUE(in.padButtonDown(PadButton::RightTrigger));
    EXPECT_FLOAT_EQ(in.axis("RightTrigger"), 1.0f);
    in.releasePadButton(PadButton::RightTrigger);
    in.beginFrame(0.02f);
    EXPECT_TRUE(in.padButtonUp(PadButton::RightTrigger));
    EXPECT_EQ(in.padValue(PadButton::RightTrigger), 0.0f);
    EXPECT_EQ(in.padValue(PadButton::A), 0.0f);
}

TEST(Input, PadButtonsHaveTheirPadsGlyphs) {
    struct Case {
        PadButton button;
        const char* name;
        const char* glyph;
    } cases[] = {{PadButton::A, "A", "A"},
                 {PadButton::LeftShoulder, "LeftShoulder", "LB"},
                 {PadButton::RightShoulder, "RightShoulder", "RB"},
                 {PadButton::LeftTrigger, "LeftTrigger", "LT"},
                 {PadButton::RightTrigger, "RightTrigger", "RT"},
                 {PadButton::RightStick, "RightStick", "RS"},
                 {PadButton::DPadLeft, "DPadLeft", "D-LEFT"},
                 {PadButton::Start, "Start", "START"}};
    for (const Case& c : cases) {
        EXPECT_EQ(padButtonName(c.button), c.name);
        EXPECT_EQ(padButtonGlyph(c.button), c.glyph);
        EXPECT_EQ(padButtonFromName(c.name), c.button);
    }
}

// The device last used: a touch screen starts at the touches, a desktop window at the keyboard (until something
// else is used); then whatever pressed last, a stick or trigger once past half way.
TEST(Input, TheLastDeviceIsTheOneThatPressedLast) {
    Input in;
    EXPECT_EQ(in.lastDevice(), InputDevice::Touch);
    in.noteKeyboard();
    EXPECT_EQ(in.lastDevice(), InputDevice::Keyboard);
    struct Step {
        const char* what;
        std::function<void(Input&)> use;
        InputDevice device;
    } steps[] = {
        {"a stick nudged", [](Input& i) { i.setControllerAxis("Horizontal", 0.3f); }, InputDevice::Keyboard},
        {"a trigger pulled", [](Input& i) { i.setControllerAxis("RightTrigger", 0.7f); }, InputDevice::Controller},
        {"a touch",
         [](Input& i) {
             i.touchBegan(0, {5, 5});
         },
         InputDevice::Touch},
        {"a pad button", [](Input& i) { i.pressPadButton(PadButton::A); }, InputDevice::Controller},
        {"a key", [](Input& i) { i.pressKey(Key::W); }, InputDevice::Keyboard},
        {"a click", [](Input& i) { i.pressMouse(0); }, InputDevice::Touch},
    };
    for (const Step& s : steps) {
        s.use(in);
        in.beginFrame(0.02f);
        EXPECT_EQ(in.lastDevice(), s.device) << s.what;
    }
    in.noteKeyboard();  // a window starting again assumes nothing over what was used
    EXPECT_EQ(in.lastDevice(), InputDevice::Touch);
}
