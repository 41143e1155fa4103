/*
 * Drives an Input object by hand to pin down its frame model. Events are reported first,
 * beginFrame(dt) then opens a frame, and the queries describe that frame. Each test builds its own
 * Input where it needs one, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "platform/Input.h"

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
