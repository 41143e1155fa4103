// The on-screen steering wheel: turning with the pointer, the published axis, the travel limit, and the
// return to centre frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"
#include "tests/support/TestWorld.h"
#include "vehicle/SteeringWheel.h"

using namespace kb;

namespace {

constexpr float kRadius = 100.0f;
const Vector2 kCentre{640, 360};

// The screen point at a clock angle around the wheel (0 at the top, growing clockwise).
Vector2 clockPoint(float degrees) {
    const float r = degrees * math::Deg2Rad;
    return kCentre + Vector2(std::sin(r), std::cos(r)) * kRadius;
}

PointerEvent eventAt(float degrees) {
    PointerEvent e;
    e.pointerId = -1;
    e.position = clockPoint(degrees);
    return e;
}

float drawnAngleOffset(const GameObject& g, float expected) {
    return std::fabs(math::deltaAngle(g.transform().eulerAngles().z, expected));
}

class Wheel : public ::testing::Test {
protected:
    void SetUp() override {
        image = &w->createObject("Wheel");
        image->transform().setPosition({kCentre.x, kCentre.y, 0});
        wheel = &image->addComponent<SteeringWheel>();
        back = &image->addComponent<SteeringWheelRotateBack>();
        wheel->steeringWheel = image;
        wheel->backToZeroDegreeRotation = back;
        back->steeringWheel = wheel;
        back->setEnabled(false);
    }
    // Grabs the wheel at clock angle `from` and drags round to `to` in steps of at most 10 degrees.
    void turn(float from, float to) {
        const PointerEvent down = eventAt(from);
        wheel->OnPointerDown(&down);
        dragTo(from, to);
    }
    void dragTo(float from, float to) {
        const int steps = static_cast<int>(std::ceil(std::fabs(to - from) / 10.0f));
        for (int i = 1; i <= steps; ++i) {
            const PointerEvent e = eventAt(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps));
            wheel->RotateWheel(&e);
        }
    }

    test::TestWorld w;
    GameObject* image = nullptr;
    SteeringWheel* wheel = nullptr;
    SteeringWheelRotateBack* back = nullptr;
};

TEST_F(Wheel, TurningPublishesTheAxisInProportionToTheTravel) {
    struct Case {
        float from, to, rotation, axis;
    } cases[] = {{0, 90, 90, 45},    {0, -90, -90, -45},   {45, 135, 90, 45},
                 {0, 360, 360, 180}, {180, 150, -30, -15}, {-170, 170, 340, 170}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        wheel->rotation = 0.0f;
        image->transform().setRotation(Quaternion::identity());
        turn(c.from, c.to);
        EXPECT_NEAR(wheel->rotation, c.rotation, 1e-2f);
        EXPECT_NEAR(wheel->axis, c.axis, 1e-2f);
        // Clockwise on screen. (A turn that lands exactly on the limit leaves the wheel drawn where the
        // previous event put it: at the limit the wheel is not turned.)
        if (std::fabs(c.rotation) < wheel->maxAngle) {
            EXPECT_LT(drawnAngleOffset(*image, -c.rotation), 1e-2f);
        }
    }
}

TEST_F(Wheel, TravelStopsAtTheLimitAndComesBackAtOnce) {
    struct Case {
        float maxAngle, overTurn;
    } cases[] = {{360, 400}, {360, -420}, {90, 120}, {90, -200}, {45, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxAngle << " / " << c.overTurn);
        wheel->maxAngle = c.maxAngle;
        wheel->rotation = 0.0f;
        image->transform().setRotation(Quaternion::identity());
        const float side = c.overTurn > 0 ? 1.0f : -1.0f;
        turn(0, c.overTurn);
        EXPECT_EQ(wheel->rotation, side * c.maxAngle);
        EXPECT_EQ(wheel->axis, side * 180.0f);
        EXPECT_LT(drawnAngleOffset(*image, -side * c.maxAngle), 1e-2f);
        // The same pointer again: exactly at the limit the wheel does not turn.
        const PointerEvent same = eventAt(c.overTurn);
        wheel->RotateWheel(&same);
        EXPECT_EQ(wheel->rotation, side * c.maxAngle);
        // Ten degrees back turn the wheel back by ten at once, however far the pointer went past the limit.
        dragTo(c.overTurn, c.overTurn - side * 10.0f);
        EXPECT_NEAR(wheel->rotation, side * (c.maxAngle - 10.0f), 1e-2f);
        EXPECT_NEAR(wheel->axis, 180.0f / c.maxAngle * wheel->rotation, 1e-3f);
        EXPECT_LT(drawnAngleOffset(*image, -wheel->rotation), 1e-2f);
    }
}

TEST_F(Wheel, EventsThatAreNotPointerEventsAreIgnored) {
    turn(0, 50);
    const float before = wheel->rotation;
    wheel->OnPointerDown(nullptr);
    wheel->RotateWheel(nullptr);
    EXPECT_EQ(wheel->rotation, before);
    EXPECT_NEAR(wheel->axis, 25.0f, 1e-2f);
}

TEST_F(Wheel, ReturnsToCentreTenDegreesPerFrameAtFiftyFrames) {
    w->setFixedFrameTime(0.02f);
    struct Case {
        float released;
        std::vector<float> frames;  // rotation after each frame; the last one is centred
    } cases[] = {{100, {90, 80, 70, 60, 50, 40, 30, 20, 10, 0}},
                 {-100, {-90, -80, -70, -60, -50, -40, -30, -20, -10, 0}},
                 {25, {15, 0}},  // the 5 left after the second step snaps to 0, no overshoot
                 {-3, {0}},
                 {10, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.released);
        wheel->rotation = c.released;
        wheel->OnDragEnd();
        ASSERT_TRUE(back->enabled());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            w.step();
            const bool last = i + 1 == c.frames.size();
            EXPECT_FLOAT_EQ(wheel->rotation, c.frames[i]) << "frame " << i + 1;
            EXPECT_FLOAT_EQ(wheel->axis, c.frames[i] * 0.5f) << "frame " << i + 1;
            EXPECT_EQ(back->enabled(), !last) << "frame " << i + 1;
            EXPECT_LT(drawnAngleOffset(*image, -c.frames[i]), 1e-3f) << "frame " << i + 1;
        }
        w.step(3);  // stays centred and idle
        EXPECT_EQ(wheel->rotation, 0.0f);
        EXPECT_FALSE(back->enabled());
    }
}

TEST_F(Wheel, WithoutSpinBackOrWithSpeedZeroTheWheelStaysWhereItWasLeft) {
    turn(0, 60);
    wheel->spinBackToCenter = false;
    wheel->OnDragEnd();
    w.step(20);
    EXPECT_FALSE(back->enabled());
    EXPECT_NEAR(wheel->rotation, 60.0f, 1e-2f);
    EXPECT_NEAR(wheel->axis, 30.0f, 1e-2f);

    wheel->spinBackToCenter = true;
    wheel->spinBackToCenterPositionSpeed = 0;
    wheel->OnDragEnd();
    w.step(20);
    EXPECT_TRUE(back->enabled());
    EXPECT_NEAR(wheel->rotation, 60.0f, 1e-2f);
    wheel->rotation = 0.0f;  // even centred, it has no step to snap within
    w.step(5);
    EXPECT_TRUE(back->enabled());
}

TEST_F(Wheel, GrabbingTheWheelStopsAReturnWhereItIs) {
    w->setFixedFrameTime(0.02f);
    wheel->rotation = 100.0f;
    wheel->OnDragEnd();
    w.step(3);
    EXPECT_FLOAT_EQ(wheel->rotation, 70.0f);
    const PointerEvent down = eventAt(200);
    wheel->OnPointerDown(&down);
    EXPECT_FALSE(back->enabled());
    w.step(5);
    EXPECT_FLOAT_EQ(wheel->rotation, 70.0f);
    EXPECT_LT(drawnAngleOffset(*image, -70.0f), 1e-3f);
    // Turning on from there, grabbed at a new place.
    dragTo(200, 230);
    EXPECT_NEAR(wheel->rotation, 100.0f, 1e-2f);
}

// The wheel on a canvas, turned by the mouse through the UI's pointer events.
TEST(WheelOnCanvas, MouseDragTurnsTheWheelAndReleaseSpinsItBack) {
    test::TestWorld w;
    w.load(R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
      {"id": "wheel", "name": "Wheel", "parent": "canvas", "components": [
        {"type": "UiRect", "sizeDelta": [300, 300]}, {"type": "Image"},
        {"type": "SteeringWheel", "steeringWheel": {"ref": "wheel"},
         "backToZeroDegreeRotation": {"ref": "wheel", "component": "SteeringWheelRotateBack"}},
        {"type": "SteeringWheelRotateBack", "enabled": false,
         "steeringWheel": {"ref": "wheel", "component": "SteeringWheel"}}]}]})");
    w.step();
    SteeringWheel& wheel = w.component<SteeringWheel>("Wheel");
    SteeringWheelRotateBack& back = w.component<SteeringWheelRotateBack>("Wheel");
    ASSERT_FALSE(back.enabled());
    Input& in = w->input();
    in.movePointer(clockPoint(0));
    in.pressMouse(0);
    w.step();
    for (float a = 10; a <= 90; a += 10) {
        in.movePointer(clockPoint(a));
        w.step();
    }
    EXPECT_NEAR(wheel.rotation, 90.0f, 1e-2f);
    EXPECT_NEAR(wheel.axis, 45.0f, 1e-2f);
    EXPECT_LT(drawnAngleOffset(w.object("Wheel"), -90.0f), 1e-2f);
    in.releaseMouse(0);
    w.step();
    EXPECT_TRUE(back.enabled());
    w.step(30);  // 500 degrees per second at 60 frames
    EXPECT_EQ(wheel.rotation, 0.0f);
    EXPECT_EQ(wheel.axis, 0.0f);
    EXPECT_FALSE(back.enabled());
    EXPECT_LT(drawnAngleOffset(w.object("Wheel"), 0.0f), 1e-3f);
}

}  // namespace
