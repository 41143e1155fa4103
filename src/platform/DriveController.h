#pragma once
// The wheeled-vehicle controller on the root of a car template: engine, gearbox, brakes, hand brake, steering
// at a bounded rate, boost and the readouts of the dashboard. It drives the RigidBody on its own object (the
// chassis) on raycast wheels; without such a body it does nothing and its readouts keep their values (test
// doubles derive from this class and set the protected readouts).
//
// Input comes from the car's DriveInput, written by its drivers (touch-control mode, which the game's car
// templates use) or, in keyboard mode, filled from the keys (DriveInput::fromKeys), with E / Q (gear up / down
// with a manual gearbox).
//
// With no throttle the car holds still once it is nearly stopped, also on a slope, as long as its tyres can
// hold it; it then stops being simulated until something moves it.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/DriveInput.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace kb {

namespace engine {
class DriveSim;
}

// One wheel. `position` is the wheel's centre with the suspension at its rest length, in the car's local
// frame.
struct DriveWheel {
    Vector3 position;
    float radius = 0.34f;
    bool steered = false;      // turned by the steering (the front wheels)
    bool driven = false;       // receives engine torque
    bool handBrake = false;    // held by the hand brake (the rear wheels); it also loses grip so the rear slides
    Handle<GameObject> model;  // optional visual object, placed at the wheel's pose every physics step

    static void describeFields(FieldList<DriveWheel>& f) {
        f.field("position", &DriveWheel::position)
            .field("radius", &DriveWheel::radius)
            .field("steered", &DriveWheel::steered)
            .field("driven", &DriveWheel::driven)
            .field("handBrake", &DriveWheel::handBrake)
            .field("model", &DriveWheel::model);
    }
};

enum class DriveControlMode { Touch, Keyboard };
template <>
struct EnumNames<DriveControlMode> {
    static constexpr const char* names[] = {"Touch", "Keyboard"};
};

class DriveController : public Component {
public:
    DriveController();
    ~DriveController() override;

    // --- written by the drivers (touch-control mode); in keyboard mode the controller fills it from the keys ---
    DriveInput input;

    // --- read by the game ---
    int gearIndex() const { return gearIndex_; }  // 0 = reverse, 1.. = forward gears
    bool inNeutral() const { return inNeutral_; }
    bool automaticGearbox() const { return automaticGearbox_; }
    float roadSpeed() const { return roadSpeed_; }  // km/h along the car's heading, >= 0
    float engineRpm() const { return engineRpm_; }
    float boostCharge() const { return boostCharge_; }  // 0..100
    std::vector<Handle<GameObject>>& viewPoints() { return viewPoints_; }
    const std::vector<Handle<GameObject>>& viewPoints() const { return viewPoints_; }

    // --- more state ---
    float forwardSpeed() const { return forwardSpeed_; }  // m/s along the heading, negative backwards
    float steerAngle() const { return steerAngle_; }      // degrees of the steered wheels now
    int groundedWheels() const { return groundedWheels_; }
    bool isHolding() const { return holding_; }  // stopped and held by the brakes
    void setAutomaticGearbox(bool on);
    // Manual gearbox, sequential: R (0) <-> N <-> 1 <-> 2 ...; ignored with the automatic one.
    void shiftUp();
    void shiftDown();

    // --- tuning (template fields) ---
    DriveControlMode controlMode = DriveControlMode::Touch;
    std::vector<DriveWheel> wheels;
    // Suspension: spring rate and dampers per kg of car (N/m/kg, N·s/m/kg), travel and the force cap per
    // wheel.
    float suspensionRestLength = 0.3f;
    float suspensionTravel = 0.2f;
    float suspensionStiffness = 35.0f;
    float suspensionCompression = 3.0f;
    float suspensionRelaxation = 4.5f;
    float maxSuspensionForce = 25000.0f;
    // Tyres: friction coefficient, and how much of the sideways grip acts at the contact (1) rather than at
    // the height of the centre of mass (0): low values keep the car from rolling over.
    float tireGrip = 1.6f;
    float rollInfluence = 0.08f;
    // Anti-roll bars: extra load moved to the more compressed wheel of an axle, per kg and metre of
    // difference.
    float antiRoll = 25.0f;
    // Engine: torque curve as (rpm, N·m) points in rising rpm, idle and limiter speeds.
    std::vector<Vector2> torqueCurve{{1000, 210}, {3000, 280}, {4500, 300}, {6000, 275}, {7000, 220}};
    // The curve's torque at an engine speed: straight between its points, flat beyond its ends.
    float torqueAt(float rpm) const;
    float idleRpm = 900.0f;
    float maxRpm = 7000.0f;
    // Gearbox: entry 0 is reverse (its sign is ignored), then the forward gears; final drive and efficiency.
    std::vector<float> gearRatios{3.3f, 3.5f, 2.2f, 1.55f, 1.2f, 0.97f, 0.8f};
    float finalDrive = 3.7f;
    float drivetrainEfficiency = 0.85f;
    float upshiftRpm = 6200.0f;
    float downshiftRpm = 3000.0f;
    float shiftTime = 0.2f;  // seconds without drive while a gear changes
    // Brakes (N for the whole car), the hand brake (N for its wheels) and the rear grip while it is held.
    float brakeForce = 14000.0f;
    float handBrakeForce = 9000.0f;
    float handBrakeGrip = 0.4f;
    float rollingResistance = 0.015f;  // times the car's weight, when coasting
    // Steering: lock at low speed, lock at `highSpeedSteerKmh` and above, and the rate of the wheel (input
    // units per second).
    float maxSteerAngle = 32.0f;
    float highSpeedSteerAngle = 8.0f;
    float highSpeedSteerKmh = 160.0f;
    float steerSpeed = 2.5f;
    // Boost: engine force factor while held, and how fast the charge drains and recharges (per second).
    float boostMultiplier = 1.8f;
    float boostDrainRate = 30.0f;
    float boostRechargeRate = 8.0f;
    // Air: drag and downforce in N per (m/s)².
    float aeroDrag = 0.8f;
    float downforce = 0.6f;

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    void onFieldEdited(std::string_view field) override;
    void onFrame() override;

    template <class B>
    static void describe(B& t) {
        t.field("controlMode", &DriveController::controlMode)
            .field("automaticGearbox", &DriveController::automaticGearbox_)
            .field("viewPoints", &DriveController::viewPoints_)
            .field("wheels", &DriveController::wheels)
            .field("suspensionRestLength", &DriveController::suspensionRestLength)
            .field("suspensionTravel", &DriveController::suspensionTravel)
            .field("suspensionStiffness", &DriveController::suspensionStiffness)
            .field("suspensionCompression", &DriveController::suspensionCompression)
            .field("suspensionRelaxation", &DriveController::suspensionRelaxation)
            .field("maxSuspensionForce", &DriveController::maxSuspensionForce)
            .field("tireGrip", &DriveController::tireGrip)
            .field("rollInfluence", &DriveController::rollInfluence)
            .field("antiRoll", &DriveController::antiRoll)
            .field("torqueCurve", &DriveController::torqueCurve)
            .field("idleRpm", &DriveController::idleRpm)
            .field("maxRpm", &DriveController::maxRpm)
            .field("gearRatios", &DriveController::gearRatios)
            .field("finalDrive", &DriveController::finalDrive)
            .field("drivetrainEfficiency", &DriveController::drivetrainEfficiency)
            .field("upshiftRpm", &DriveController::upshiftRpm)
            .field("downshiftRpm", &DriveController::downshiftRpm)
            .field("shiftTime", &DriveController::shiftTime)
            .field("brakeForce", &DriveController::brakeForce)
            .field("handBrakeForce", &DriveController::handBrakeForce)
            .field("handBrakeGrip", &DriveController::handBrakeGrip)
            .field("rollingResistance", &DriveController::rollingResistance)
            .field("maxSteerAngle", &DriveController::maxSteerAngle)
            .field("highSpeedSteerAngle", &DriveController::highSpeedSteerAngle)
            .field("highSpeedSteerKmh", &DriveController::highSpeedSteerKmh)
            .field("steerSpeed", &DriveController::steerSpeed)
            .field("boostMultiplier", &DriveController::boostMultiplier)
            .field("boostDrainRate", &DriveController::boostDrainRate)
            .field("boostRechargeRate", &DriveController::boostRechargeRate)
            .field("aeroDrag", &DriveController::aeroDrag)
            .field("downforce", &DriveController::downforce)
            .method("ShiftUp", &DriveController::shiftUp)
            .method("ShiftDown", &DriveController::shiftDown);
    }

protected:
    // Readouts; the engine writes them every physics step while the car is simulated.
    int gearIndex_ = 1;
    bool inNeutral_ = false;
    bool automaticGearbox_ = true;
    float roadSpeed_ = 0.0f;
    float engineRpm_ = 0.0f;
    float boostCharge_ = 100.0f;
    float forwardSpeed_ = 0.0f;
    float steerAngle_ = 0.0f;
    int groundedWheels_ = 0;
    bool holding_ = false;
    std::vector<Handle<GameObject>> viewPoints_;

private:
    friend class engine::DriveSim;
    bool gearboxReady_ = false;
    std::unique_ptr<engine::DriveSim> sim_;
};

}  // namespace kb
