// The keyboard and game-controller driver: stick and triggers reach the car through the camera's relays.
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace kb;
using vehicletest::Level;
using vehicletest::LevelSpec;

namespace {

// One controller state, with the forward and reverse throttle the car should hold after a frame of
// it.
struct PadCase {
    const char* name;
    float stick, throttle, reverse;  // "Vertical", "Throttle", "Reverse"
    float forward, back;             // what the car is given
};

TEST_F(Level, ControllerTriggersAndStickDriveTheCar) {
    LevelSpec spec;
    spec.extraObjects = R"(, {"name": "Keys", "components": [{"type": "KeyboardDriving"}]})";
    load(spec);
    // Stick and trigger are not added together; the stronger one wins. Stick 0.8 with trigger 0.3
    // gives 0.8 forward, not 1.1, and stick -0.5 with the reverse trigger at 0.9 gives 0.9 back.
    // The last row follows a non-zero one in the same level, so it also shows that letting go
    // clears the earlier throttle.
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
        // The axes reach the car during a frame, so nothing can be checked before this step.
        tw().step();
        EXPECT_NEAR(drive().throttleForward, c.forward, 1e-5f);
        EXPECT_NEAR(drive().throttleReverse, c.back, 1e-5f);
    }
}

}  // namespace
