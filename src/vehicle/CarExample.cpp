/*
 * Moves the car along its present forward axis on each physics step, then turns it, so a new
 * heading first affects the path one step later.
 */
#include "vehicle/CarExample.h"

#include "platform/Math.h"
#include "platform/World.h"
#include "vehicle/SteeringWheel.h"

using namespace kb;

void CarExample::onFirstFrame() {
    world().time().setTargetFrameRate(kTargetFrameRate);
    if (!steeringWheel) steeringWheel = kb::Handle<SteeringWheel>(world().findFirst<SteeringWheel>());
}

void CarExample::onPhysicsStep() {
    Transform& t = transform();
    t.setPosition(t.position() + t.forward() * (kSpeed * world().time().fixedDeltaTime()));
    // The wheel's value is a turn per physics step, not per second.
    const SteeringWheel* wheel = steeringWheel.get();
    // Takes the shorter way round: an axis of 350 turns the car by -10 degrees. Without a wheel
    // the heading stays.
    rotate += math::deltaAngle(0.0f, wheel ? wheel->axis : 0.0f);
    t.setRotation(Quaternion::angleAxis(rotate, Vector3::up()));
}
