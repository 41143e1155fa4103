// The keyboard and game-controller driver: stick, triggers and buttons fill the car's DriveInput.
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace kb;
using vehicletest::Level;
using vehicletest::LevelSpec;

namespace {

struct PadCase {
    const char* name;
    float stick, throttle, reverse;  // "Vertical", "Throttle", "Reverse"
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
        in.setControllerAxis("Throttle", c.throttle);
        in.setControllerAxis("Reverse", c.reverse);
        tw().step();
        EXPECT_NEAR(drive().input.throttleForward, c.forward, 1e-5f);
        EXPECT_NEAR(drive().input.throttleReverse, c.back, 1e-5f);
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
