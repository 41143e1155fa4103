/*
 * Bends the world by easing a horizontal and a vertical curvature towards targets and publishing
 * them to the shaders every frame. The start-up step picks random initial bends, sets the targets
 * and starts two timers, which flip the targets' signs; the frame step then closes the gap and
 * rolls the camera to suit the horizontal bend.
 */
#include "vehicle/CurveController.h"

#include <algorithm>

#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/ShaderGlobals.h"

using namespace kb;

void CurveController::describe(TypeBuilder<CurveController>& t) {
    t.field("startX", &CurveController::startX)
        .field("startY", &CurveController::startY)
        .field("CurveX", &CurveController::CurveX)
        .field("CurveY", &CurveController::CurveY)
        .field("TargetX", &CurveController::TargetX)
        .field("TargetY", &CurveController::TargetY)
        .field("EndX", &CurveController::EndX)
        .field("EndY", &CurveController::EndY)
        .field("SpeedToChange", &CurveController::SpeedToChange)
        .field("TimeToChange", &CurveController::TimeToChange)
        .field("Distance", &CurveController::Distance)
        .field("canUpdate", &CurveController::canUpdate)
        .field("camTrans", &CurveController::camTrans)
        .method("XCurve", &CurveController::XCurve)
        .method("YCurve", &CurveController::YCurve);
}

void CurveController::publish(float x, float y) const {
    ShaderGlobals::of(world()).setFloat("_CurvatureX", x);
    ShaderGlobals::of(world()).setFloat("_CurvatureY", y);
}

void CurveController::onFirstFrame() {
    startX = random::range(-kStartRange, kStartRange);
    startY = random::range(-kStartRange, kStartRange);
    Camera* main = Camera::main(world());
    camTrans = main ? &main->gameObject() : nullptr;
    CurveX = TargetX = startX;
    CurveY = TargetY = startY;
    publish(startX, startY);
    TargetX = EndX;
    // The vertical target starts on the negative side of its amplitude, the horizontal one on the
    // positive side.
    TargetY = -EndY;
    // The timers find their methods by the names given in describe. With TimeToChange at 5, the
    // horizontal target flips at 20 s, 40 s and so on, the vertical one at 5 s, 10 s and so on.
    invokeRepeating("XCurve", 4.0f * TimeToChange, 4.0f * TimeToChange);
    invokeRepeating("YCurve", TimeToChange, TimeToChange);
    if (GameObject* cam = camTrans.get()) {
        const Vector3 e = cam->transform().localEulerAngles();
        // The start bend lies within 0.002 either way, so the camera begins with at most 4 degrees
        // of roll.
        cam->transform().setLocalEulerAngles({e.x, e.y, CurveX * kRollPerBend});
    }
    publish(TargetX, TargetY);
    ShaderGlobals::of(world()).setFloat("_Dist", Distance);
}

void CurveController::onFrame() {
    // Stops the easing and the roll, but not the timers, which go on flipping the targets.
    if (!canUpdate) return;
    const float dt = world().time().deltaTime();
    // The cap at 1 keeps a long frame from overshooting the target. At speed 1 and a frame of 0.02
    // s, 2% of the remaining gap is closed.
    const float k = std::min(1.0f, SpeedToChange * dt);
    CurveX += (TargetX - CurveX) * k;
    CurveY += (TargetY - CurveY) * k;
    publish(CurveX, CurveY);
    ShaderGlobals::of(world()).setFloat("_Dist", Distance);
    if (GameObject* cam = camTrans.get()) {
        Transform& t = cam->transform();
        const Vector3 e = t.localEulerAngles();
        t.setLocalRotation(Quaternion::lerp(t.localRotation(), Quaternion::euler(e.x, e.y, CurveX * kRollPerBend),
                                            std::min(1.0f, 10.0f * dt)));
    }
}
