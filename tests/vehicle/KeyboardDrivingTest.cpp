// The keyboard and game-controller driver: stick, triggers and buttons fill the car's DriveInput.
#include <gtest/gtest.h>

#include "game/InputBindings.h"
#include "platform/Input.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace kb;
using vehicletest::Level;
using vehicletest::LevelSpec;

namespace {

struct PadCase {
    const char* name;
    float stick, throttle, reverse;  // "Vertical", "RightTrigger", "LeftTrigger"
    float forward, back;             // what the car is given
};

TEST_F(Level, ControllerTriggersAndStickDriveTheCar) {
    LevelSpec spec;
    spec.extraObjects = R"(, {"name": "Keys", "components": [{"type": "KeyboardDriving"}]})";
    load(spec);
    const PadCase cases[] = {
        {"right trigger", 0.0f, 0.6f, 0.0f, 0.6f, 0.0f},
        {"left trigger", 0.0f, 0.0f, 0.4f, 0.0f, 0.4f},
        {"stick over a lighter trigger", 0.8f, 0.3f, 0.0f, 0.8f, 0.0f},
        {"trigger over a lighter stick", -0.5f, 0.0f, 0.9f, 0.0f, 0.9f},
        {"both let go", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Input& in = world().input();
        in.setControllerAxis("Vertical", c.stick);
        in.setControllerAxis("RightTrigger", c.throttle);
        in.setControllerAxis("LeftTrigger", c.reverse);
        tw().step();
        EXPECT_NEAR(drive().input.throttleForward, c.forward, 1e-5f);
        EXPECT_NEAR(drive().input.throttleReverse, c.back, 1e-5f);
    }
}

// A trigger bound to another action does that action (as a button from half way down, let go below 0.4); the
// action that had the trigger takes the other's button and drives at full with it.
TEST_F(Level, TriggersAreBoundLikeButtons) {
    LevelSpec spec;
    spec.extraObjects = R"(, {"name": "Keys", "components": [{"type": "KeyboardDriving"}]})";
    load(spec);
    InputBindings& b = InputBindings::of(world());
    b.setPad(*store, PlayerAction::Boost, PadButton::RightTrigger);
    EXPECT_EQ(b.pad(PlayerAction::Throttle), PadButton::A) << "swapped with the boost's button";
    EXPECT_EQ(store->getString("Bind_Pad_Boost"), "RightTrigger");
    b.setPad(*store, PlayerAction::SteerRight, PadButton::LeftTrigger);
    struct Case {
        float right, left;  // the triggers
        bool a;
        bool boost;
        float forward, steer;
    } cases[] = {
        {0.7f, 0.0f, false, true, 0.0f, 0.0f},  {0.45f, 0.0f, false, true, 0.0f, 0.0f},
        {0.3f, 0.0f, false, false, 0.0f, 0.0f}, {0.45f, 0.0f, false, false, 0.0f, 0.0f},
        {0.0f, 0.6f, true, false, 1.0f, 0.6f},  {0.0f, 0.25f, false, false, 0.0f, 0.25f},
    };
    Input& in = world().input();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " " << c.left << (c.a ? " A" : ""));
        in.setControllerAxis("RightTrigger", c.right);
        in.setControllerAxis("LeftTrigger", c.left);
        if (c.a)
            in.pressPadButton(PadButton::A);
        else
            in.releasePadButton(PadButton::A);
        tw().step();
        EXPECT_EQ(drive().input.boostHeld, c.boost);
        EXPECT_NEAR(drive().input.throttleForward, c.forward, 1e-5f);
        EXPECT_NEAR(drive().input.steerInput, c.steer, 1e-5f);
    }
}

// The keys write a value only when they change it, so an on-screen control's press holds; the pad's reset
// button asks the car's input for a reset, which the camera honours in the same frame.
TEST_F(Level, KeysWriteOnlyWhatChangesAndThePadsResetAsksTheCarsInput) {
    store->setInt("Current_Car", 2);  // the car with a body to reset
    LevelSpec spec;
    spec.extraObjects = R"(, {"name": "Keys", "components": [{"type": "KeyboardDriving"}]})";
    load(spec);
    tw().advance(1.0);
    Input& in = world().input();
    cam().call("CarAccelForward", Value(1.0f));  // the on-screen pedal
    tw().step();
    EXPECT_EQ(drive().input.throttleForward, 1.0f) << "the keys did not change: the pedal holds";
    in.pressKey(Key::W);
    tw().step(30);
    in.releaseKey(Key::W);
    tw().step(30);
    EXPECT_EQ(drive().input.throttleForward, 0.0f) << "a change of the keys wins";

    ASSERT_EQ(cam().restTime, 0.0f);
    in.pressPadButton(PadButton::Y);
    tw().step();
    in.releasePadButton(PadButton::Y);
    EXPECT_FALSE(drive().input.resetAsked);
    EXPECT_EQ(cam().restTime, 2.0f);
}

}  // namespace
