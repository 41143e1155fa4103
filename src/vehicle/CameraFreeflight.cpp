/*
 * Flies a camera: the mouse turns it while button 1 is held, and the movement axes shift it along
 * its own forward and right directions.
 */
#include "vehicle/CameraFreeflight.h"

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/RigidBody.h"
#include "platform/World.h"

using namespace kb;

void CameraFreeflight::describe(TypeBuilder<CameraFreeflight>& t) {
    t.field("speedNormal", &CameraFreeflight::speedNormal)
        .field("speedFast", &CameraFreeflight::speedFast)
        .field("mouseSensitivityX", &CameraFreeflight::mouseSensitivityX)
        .field("mouseSensitivityY", &CameraFreeflight::mouseSensitivityY)
        .field("rotY", &CameraFreeflight::rotY);
}

void CameraFreeflight::onFirstFrame() {
    // Collisions may push the camera, but only the mouse turns it.
    if (RigidBody* body = gameObject().getComponent<RigidBody>()) body->setFreezeRotation(true);
}

void CameraFreeflight::onFrame() {
    const Input& input = world().input();
    Transform& t = transform();
    if (input.mouseButton(1)) {
        const float yaw = t.localEulerAngles().y + input.axis("Mouse X") * mouseSensitivityX;
        // Pitch accumulates in rotY instead of being read back from the transform, so the clamp
        // works on one continuous value; yaw has no limit.
        rotY = math::clamp(rotY + input.axis("Mouse Y") * mouseSensitivityY, -kPitchLimit, kPitchLimit);
        t.setLocalEulerAngles({-rotY, yaw, 0.0f});
    }
    const float v = input.axis("Vertical");
    const float h = input.axis("Horizontal");
    const float speed = input.key(Key::LeftShift) ? speedFast : speedNormal;
    // Scaling by the frame time keeps the speed independent of the frame rate: speed 10 over 0.02
    // s moves 0.2 units.
    const float step = speed * world().time().deltaTime();
    if (v != 0.0f) t.setLocalPosition(t.localPosition() + t.localRotation() * Vector3(0.0f, 0.0f, v * step));
    if (h != 0.0f) t.setLocalPosition(t.localPosition() + t.localRotation() * Vector3(h * step, 0.0f, 0.0f));
}
