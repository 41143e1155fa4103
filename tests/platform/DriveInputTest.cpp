// The keys' default driving as one DriveInput: throttle and brake from one axis, steering, hand brake and boost.
#include <gtest/gtest.h>

#include <vector>

#include "platform/DriveInput.h"
#include "platform/Input.h"

using namespace kb;

TEST(DriveInput, FromKeysSplitsTheVerticalAxisAndReadsTheHeldKeys) {
    struct Case {
        const char* name;
        std::vector<Key> held;
        float vertical, horizontal;  // the pad's axes on top of the keys
        DriveInput want;
    } cases[] = {
        {"nothing", {}, 0, 0, {}},
        {"stick forward, right", {}, 0.7f, 0.4f, {0.7f, 0.0f, 0.4f, false, false, false}},
        {"stick back, left", {}, -0.5f, -1.0f, {0.0f, 0.5f, -1.0f, false, false, false}},
        {"hand brake and boost", {Key::Space, Key::LeftShift}, 0, 0, {0, 0, 0, true, true, false}},
        {"the right shift is not the keys' boost", {Key::RightShift}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input in;
        for (Key k : c.held) in.pressKey(k);
        in.setControllerAxis("Vertical", c.vertical);
        in.setControllerAxis("Horizontal", c.horizontal);
        in.beginFrame(0.02f);
        const DriveInput d = DriveInput::fromKeys(in);
        EXPECT_FLOAT_EQ(d.throttleForward, c.want.throttleForward);
        EXPECT_FLOAT_EQ(d.throttleReverse, c.want.throttleReverse);
        EXPECT_FLOAT_EQ(d.steerInput, c.want.steerInput);
        EXPECT_EQ(d.handBrakeHeld, c.want.handBrakeHeld);
        EXPECT_EQ(d.boostHeld, c.want.boostHeld);
        EXPECT_FALSE(d.resetAsked);
        EXPECT_FLOAT_EQ(d.throttleAxis(), c.vertical);  // one axis again, exactly
    }
}
