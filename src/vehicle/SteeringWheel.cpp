/*
 * Turns an on-screen wheel with the pointer and winds it back to the centre after release. A press
 * stores the offset between wheel and pointer in zRot; each drag event derives the new wheel angle
 * from it, adds the change to rotation and computes axis. The end of the drag enables the
 * rotate-back component, which runs rotation down to zero. Throughout, rotation has the opposite
 * sign to the angle drawn.
 */
#include "vehicle/SteeringWheel.h"

#include <cmath>

#include "platform/Math.h"
#include "platform/World.h"

using namespace kb;

void SteeringWheel::describe(TypeBuilder<SteeringWheel>& t) {
    t.field("steeringWheel", &SteeringWheel::steeringWheel)
        .field("backToZeroDegreeRotation", &SteeringWheel::backToZeroDegreeRotation)
        .field("maxAngle", &SteeringWheel::maxAngle)
        .field("returnValue", &SteeringWheel::returnValue)
        .field("spinBackToCenter", &SteeringWheel::spinBackToCenter)
        .field("spinBackToCenterPositionSpeed", &SteeringWheel::spinBackToCenterPositionSpeed)
        .method("OnDragEnd", &SteeringWheel::OnDragEnd);
}

// Angle of the pointer around the wheel's centre, radians; it grows as the pointer goes round clockwise.
float SteeringWheel::pointerAngle(const PointerEvent& e) const {
    const Vector3 w = steeringWheel->transform().position();
    return std::atan2(w.x - e.position.x, w.y - e.position.y);
}

float SteeringWheel::wheelAngle() const { return steeringWheel->transform().eulerAngles().z; }

void SteeringWheel::setWheelAngle(float degrees) {
    steeringWheel->transform().setRotation(Quaternion::angleAxis(degrees, Vector3::forward()));
}

void SteeringWheel::OnPointerDown(const PointerEvent* data) {
    if (!data || !steeringWheel) return;
    // Otherwise the return motion would go on turning the wheel against the pointer.
    if (SteeringWheelRotateBack* back = backToZeroDegreeRotation.get()) back->setEnabled(false);
    angle = pointerAngle(*data);
    // The sum stays constant while the wheel follows the pointer, so the wheel does not jump when
    // it is pressed.
    zRot = wheelAngle() + angle * math::Rad2Deg;
    setWheelAngle(zRot - angle * math::Rad2Deg);
}

void SteeringWheel::RotateWheel(const PointerEvent* data) {
    if (!data || !steeringWheel) return;
    const float z = wheelAngle();
    angle = pointerAngle(*data);
    const float a = zRot - angle * math::Rad2Deg;
    // Adds the shortest signed turn, which hides the jumps at full circles. With zRot at 90 and
    // the wheel at 0, a pointer angle of 100 gives a = -10 and adds 10 to rotation.
    rotation += math::deltaAngle(a, z);
    if (rotation > -maxAngle && rotation < maxAngle) {
        setWheelAngle(a);
    } else if (rotation > maxAngle) {
        // Rotation and the drawn angle are clamped together, and zRot is then taken afresh from
        // the clamped wheel, so turning back responds at once instead of first undoing the
        // overshoot.
        rotation = maxAngle;
        setWheelAngle(-maxAngle);
    } else if (rotation < -maxAngle) {
        rotation = -maxAngle;
        setWheelAngle(maxAngle);
    }
    // Exactly at the limit the wheel stays where it is.
    zRot = wheelAngle() + angle * math::Rad2Deg;
    axis = axisFor(rotation);
}

void SteeringWheel::OnDragEnd() {
    if (!spinBackToCenter) return;
    if (SteeringWheelRotateBack* back = backToZeroDegreeRotation.get()) back->setEnabled(true);
}

void SteeringWheelRotateBack::describe(TypeBuilder<SteeringWheelRotateBack>& t) {
    t.field("steeringWheel", &SteeringWheelRotateBack::steeringWheel);
}

void SteeringWheelRotateBack::onFrame() {
    SteeringWheel* wheel = steeringWheel.get();
    if (!wheel) return;
    const float s = world().time().deltaTime() * static_cast<float>(wheel->spinBackToCenterPositionSpeed);
    auto show = [&] { transform().setRotation(Quaternion::angleAxis(-wheel->rotation, Vector3::forward())); };
    if (wheel->rotation < 0.0f) {
        wheel->rotation += s;
        show();
    }
    if (wheel->rotation > 0.0f) {
        wheel->rotation -= s;
        show();
    }
    // Within one step of the centre the wheel snaps to zero; otherwise it could swing from side to
    // side. With s = 3, a rotation of 2 becomes -1, which falls inside the window and ends the
    // motion.
    if (-s < wheel->rotation && wheel->rotation < s) {
        wheel->rotation = 0.0f;
        transform().setRotation(Quaternion::identity());
        // Switches itself off at the centre until the end of another drag enables it again.
        setEnabled(false);
    }
    // Updated during the return too, so whatever reads axis sees the steering ease off with the
    // wheel.
    wheel->axis = wheel->axisFor(wheel->rotation);
}
