// The wheeled-vehicle controller component (platform/DriveController.h): its gearbox commands and the
// simulation that drives its chassis (DriveSim).
#include "platform/DriveController.h"

#include <algorithm>

#include "engine/drive/DriveSim.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"

namespace kb {

// Ties the component's lifecycle to the DriveSim that moves the chassis, and keeps the gearbox
// state the two share. Enabling creates the simulation on first use, disabling keeps it for reuse,
// and destruction frees it. Manual shifts walk the sequence reverse, neutral, first and up, with
// neutral held as a flag beside the gear index.
DriveController::DriveController() = default;
DriveController::~DriveController() = default;

void DriveController::onEnabled() {
    engine::PhysicsSystem* s = engine::PhysicsSystem::of(world());
    if (!s) return;
    if (!sim_) sim_ = std::make_unique<engine::DriveSim>(*this, *s);
    if (!automaticGearbox_ && !gearboxReady_) inNeutral_ = true;  // a manual box starts in neutral
    // Set once, so enabling the component again keeps the manual gear already selected.
    gearboxReady_ = true;
    sim_->enable();
}

void DriveController::onDisabled() {
    if (sim_) sim_->disable();
}

void DriveController::onDestroyed() { sim_.reset(); }

void DriveController::onFieldEdited(std::string_view) {
    if (sim_) sim_->invalidate();
}

void DriveController::onFrame() {
    if (sim_) sim_->frame();
}

// Interpolates linearly between curve points, which must be sorted by rising rpm, and holds the
// end values outside them. With points (1000, 200) and (3000, 300), 1500 rpm gives t = 0.25 and a
// torque of 225.
float DriveController::torqueAt(float rpm) const {
    const auto& curve = torqueCurve;
    if (curve.empty()) return 0.0f;
    if (rpm <= curve.front().x) return curve.front().y;
    for (size_t i = 1; i < curve.size(); ++i)
        if (rpm <= curve[i].x) {
            const float span = curve[i].x - curve[i - 1].x;
            const float t = span > 0 ? (rpm - curve[i - 1].x) / span : 1.0f;
            return math::lerp(curve[i - 1].y, curve[i].y, t);
        }
    return curve.back().y;
}

void DriveController::setAutomaticGearbox(bool on) {
    if (on == automaticGearbox_) return;
    automaticGearbox_ = on;
    if (on) {
        inNeutral_ = false;
        // Index 0 is reverse, so a car in reverse goes to first while higher gears are kept.
        gearIndex_ = std::max(1, gearIndex_);
    } else {
        inNeutral_ = true;
    }
}

void DriveController::shiftUp() {
    if (automaticGearbox_) return;
    // Entry 0 of gearRatios is reverse, so six ratios give a top gear of 5.
    const int top = std::max(1, static_cast<int>(gearRatios.size()) - 1);
    if (inNeutral_) {
        inNeutral_ = false;
        gearIndex_ = 1;
    } else if (gearIndex_ == 0) {
        inNeutral_ = true;
        gearIndex_ = 1;
    } else if (gearIndex_ < top) {
        ++gearIndex_;
    }
}

void DriveController::shiftDown() {
    if (automaticGearbox_) return;
    if (inNeutral_) {
        inNeutral_ = false;
        // Neutral drops straight to reverse, whatever gear index was left from before.
        gearIndex_ = 0;
    } else if (gearIndex_ == 1) {
        inNeutral_ = true;
    } else if (gearIndex_ > 1) {
        --gearIndex_;
    }
}

namespace {
void registerDriveTypes(TypeRegistry& r) { r.add<DriveController>("DriveController"); }
}  // namespace
KB_REGISTER_TYPES(registerDriveTypes)

}  // namespace kb
