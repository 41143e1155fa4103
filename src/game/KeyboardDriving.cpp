#include "game/KeyboardDriving.h"

#include <algorithm>
#include <cmath>

#include "game/InputBindings.h"
#include "game/LevelTimer.h"
#include "game/PauseMenu.h"
#include "game/finishScript.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "vehicle/PoliceLights.h"
#include "vehicle/VehicleCamera.h"

void KeyboardDriving::releaseAtFinish(kb::DriveInput& car) {
    if (released_) return;
    car.throttleForward = 0.0f;
    car.throttleReverse = 0.0f;
    car.boostHeld = false;
    car.steerInput = 0.0f;
    car.handBrakeHeld = true;
    released_ = true;
}

// View and lights by their bound key or button; the camera itself answers C (and G, for the reset).
void KeyboardDriving::actions(VehicleCamera& camera) {
    const kb::Input& in = world().input();
    const InputBindings& b = InputBindings::of(world());
    const kb::Key view = b.key(PlayerAction::View);
    if (in.padButtonDown(b.pad(PlayerAction::View)) || (view != kb::Key::C && in.keyDown(view))) camera.CameraSwitch();
    if (b.pressed(in, PlayerAction::Lights)) camera.PoliceLightSwitch();
}

kb::DriveInput KeyboardDriving::readControls() const {
    const kb::Input& in = world().input();
    const InputBindings& b = InputBindings::of(world());
    kb::DriveInput d;
    const float v = in.axis("Vertical");
    d.steerInput = in.axis("Horizontal");
    const float left = in.padValue(b.pad(PlayerAction::SteerLeft));
    const float right = in.padValue(b.pad(PlayerAction::SteerRight));
    if (left > 0.0f || right > 0.0f) d.steerInput = right - left;
    // The bound button or trigger (a trigger as far as it is pulled) drives beside the axis; the stronger wins.
    d.throttleForward = std::max({0.0f, v, in.padValue(b.pad(PlayerAction::Throttle))});
    d.throttleReverse = std::max({0.0f, -v, in.padValue(b.pad(PlayerAction::Reverse))});
    d.handBrakeHeld = b.held(in, PlayerAction::Brake);
    d.boostHeld = b.held(in, PlayerAction::Boost) || in.key(kb::Key::RightShift);
    const kb::Key reset = b.key(PlayerAction::Reset);
    d.resetAsked = in.padButtonDown(b.pad(PlayerAction::Reset)) || (reset != kb::Key::G && in.keyDown(reset));
    return d;
}

// Only what changed is written, so that the on-screen controls, which write the same values, keep working.
void KeyboardDriving::writeChanges(const kb::DriveInput& want, kb::DriveInput& car) {
    if (std::fabs(want.throttleForward - sent_.throttleForward) > 0.01f)
        car.throttleForward = sent_.throttleForward = want.throttleForward;
    if (std::fabs(want.throttleReverse - sent_.throttleReverse) > 0.01f)
        car.throttleReverse = sent_.throttleReverse = want.throttleReverse;
    if (std::fabs(want.steerInput - sent_.steerInput) > 0.01f) car.steerInput = sent_.steerInput = want.steerInput;
    if (want.handBrakeHeld != sent_.handBrakeHeld) car.handBrakeHeld = sent_.handBrakeHeld = want.handBrakeHeld;
    if (want.boostHeld != sent_.boostHeld) car.boostHeld = sent_.boostHeld = want.boostHeld;
    if (want.resetAsked) car.resetAsked = true;
}

void KeyboardDriving::onFrame() {
    if (!camera_) {
        camera_ = kb::Handle<VehicleCamera>(world().findFirst<VehicleCamera>());
        timer_ = kb::Handle<LevelTimer>(LevelTimer::of(world()));
        for (finishScript* f : world().findAll<finishScript>())
            if (f->Hide_Ui) controls_ = f->Hide_Ui;
    }
    VehicleCamera* camera = camera_.get();
    if (!camera || !camera->target) return;
    if (kb::GameObject* l = lightsButton.get()) {
        const bool has = camera->target->getComponent<PoliceLights>() != nullptr;
        if (l->activeSelf() != has) l->setActive(has);
    }
    kb::DriveInput* car = camera->driveInput();
    if (controls_ && !controls_->activeInHierarchy()) {
        // past the finish the controls are gone, and a finger on them never lifts: let go and stop the car
        if (car) releaseAtFinish(*car);
        return;
    }
    if (PauseMenu::paused(world())) return;
    if (const LevelTimer* t = timer_.get(); t && !t->mayDrive()) return;
    actions(*camera);
    if (car) writeChanges(readControls(), *car);
}

void KeyboardDriving::describe(kb::TypeBuilder<KeyboardDriving>& t) {
    t.field("lightsButton", &KeyboardDriving::lightsButton);
}
