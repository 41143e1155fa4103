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

void KeyboardDriving::releaseAtFinish(VehicleCamera& camera) {
    if (released_) return;
    camera.CarAccelForward(0.0f);
    camera.CarAccelBack(0.0f);
    camera.CarShift(false);
    camera.CarSteer(0.0f);
    camera.CarHandBrake(true);
    released_ = true;
}

// Reset and view by their bound key or button; the camera itself answers G and C.
void KeyboardDriving::actions(VehicleCamera& camera) {
    const kb::Input& in = world().input();
    const InputBindings& b = InputBindings::of(world());
    const kb::Key reset = b.key(PlayerAction::Reset), view = b.key(PlayerAction::View);
    if (in.padButtonDown(b.pad(PlayerAction::Reset)) || (reset != kb::Key::G && in.keyDown(reset))) camera.RestCar();
    if (in.padButtonDown(b.pad(PlayerAction::View)) || (view != kb::Key::C && in.keyDown(view))) camera.CameraSwitch();
    if (b.pressed(in, PlayerAction::Lights)) camera.PoliceLightSwitch();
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
    if (controls_ && !controls_->activeInHierarchy()) {
        // past the finish the controls are gone, and a finger on them never lifts: let go and stop the car
        releaseAtFinish(*camera);
        return;
    }
    if (PauseMenu::paused(world())) return;
    if (const LevelTimer* t = timer_.get(); t && !t->mayDrive()) return;
    actions(*camera);
    const kb::Input& in = world().input();
    const InputBindings& b = InputBindings::of(world());
    const float v = in.axis("Vertical");
    float h = in.axis("Horizontal");
    if (in.padButton(b.pad(PlayerAction::SteerLeft))) h = -1.0f;
    if (in.padButton(b.pad(PlayerAction::SteerRight))) h = 1.0f;
    // A game controller's triggers (0..1) drive like the up and down keys; the stronger of the two wins.
    const float padForward = in.padButton(b.pad(PlayerAction::Throttle)) ? 1.0f : 0.0f;
    const float padBack = in.padButton(b.pad(PlayerAction::Reverse)) ? 1.0f : 0.0f;
    const float forward = std::max({0.0f, v, in.axis("Throttle"), padForward});
    const float back = std::max({0.0f, -v, in.axis("Reverse"), padBack});
    const bool brake = b.held(in, PlayerAction::Brake);
    const bool boost = b.held(in, PlayerAction::Boost) || in.key(kb::Key::RightShift);
    if (std::fabs(forward - forward_) > 0.01f) camera->CarAccelForward(forward_ = forward);
    if (std::fabs(back - back_) > 0.01f) camera->CarAccelBack(back_ = back);
    if (std::fabs(h - steer_) > 0.01f) camera->CarSteer(steer_ = h);
    if (brake != brake_) camera->CarHandBrake(brake_ = brake);
    if (boost != boost_) camera->CarShift(boost_ = boost);
}

void KeyboardDriving::describe(kb::TypeBuilder<KeyboardDriving>& t) {
    t.field("lightsButton", &KeyboardDriving::lightsButton);
}
