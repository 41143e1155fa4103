#pragma once
// The simulation behind a DriveController: Bullet's raycast vehicle on the controller's chassis body, driven
// every physics step. It reaches the physics only through PhysicsSystem's binding for engine parts that drive
// a body (the chassis's Bullet body, its centre of mass, wheel ray queries).
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <memory>
#include <vector>

#include "engine/drive/WheelRaycaster.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/DriveController.h"

namespace kb::engine {

class DriveSim;

// Bullet's raycast vehicle, which hands over to the drive code right after its own suspension and tyre
// impulses.
class Vehicle final : public btRaycastVehicle {
public:
    Vehicle(const btVehicleTuning& t, btRigidBody* chassis, btVehicleRaycaster* r, DriveSim& sim)
        : btRaycastVehicle(t, chassis, r), sim_(sim) {}
    void updateAction(btCollisionWorld*, btScalar step) override;

private:
    DriveSim& sim_;
};

class DriveSim final : public StepListener {
public:
    DriveSim(DriveController& c, PhysicsSystem& s) : c_(c), sys_(s) {}
    ~DriveSim() override;

    void enable() { sys_.addListener(this); }
    void disable();
    void invalidate() { built_.clear(); }

    void prePhysics(float dt) override;
    void postPhysics(float dt) override;
    void bodyRemoved(const btRigidBody& b) override {
        if (&b == body_) unbind();
    }
    void afterVehicle(float dt);
    void frame();

private:
    // What the sections of one step before the Bullet step share.
    struct Step {
        float dt = 0.0f;
        float fwdIn = 0.0f, revIn = 0.0f;  // throttle and reverse, 0..1 (reverse only without throttle)
        btVector3 v{0, 0, 0};              // chassis velocity
        float vf = 0.0f;                   // its part along the heading
        float drive = 0.0f, brake = 0.0f;  // what the gearbox makes of the inputs, 0..1
        float force = 0.0f;                // engine force at the driven wheels, all together
    };

    std::vector<float> geometry() const;
    bool bind();
    void addWheels(const btRaycastVehicle::btVehicleTuning& tuning);
    void findAxles();
    void unbind();
    void readInputs();
    float ratio(int gear) const;
    int topGear() const { return std::max(1, static_cast<int>(c_.gearRatios.size()) - 1); }
    int drivenWheels(float& meanRadius) const;
    float rpmAtSpeed(int gear, float forwardSpeed) const;
    btVector3 groundNormal(int& grounded) const;
    void captureContacts();
    void wake();

    // The sections of prePhysics, in order.
    void steer(const Step& s, float steerIn);
    void shiftGears(Step& s);
    void runEngine(Step& s);
    void holdOnStop(const Step& s);
    bool wakeWhenAsked(const Step& s);  // false: the car stays parked this step
    void driveWheels(const Step& s);
    void applyAir(const Step& s);

    // The sections of afterVehicle.
    void antiRollBars(float dt);
    void holdStill(float dt);
    void parkWhenSettled(float dt);

    DriveController& c_;
    PhysicsSystem& sys_;
    btRigidBody* body_ = nullptr;
    std::unique_ptr<WheelRaycaster> raycaster_;
    std::unique_ptr<Vehicle> vehicle_;
    std::vector<float> built_;
    std::vector<int> partner_;           // the other wheel of each wheel's axle, or -1
    std::vector<Quaternion> modelRest_;  // model rotation relative to the chassis
    std::vector<char> contact_;          // per wheel, from the last vehicle update
    std::vector<btVector3> contactNormal_;
    float steer_ = 0.0f;
    float shiftTimer_ = 0.0f;
    float rpm_ = 0.0f;
    float parkTimer_ = 0.0f;
    bool holding_ = false;
    bool parked_ = false;
    btVector3 lastPosition_{0, 0, 0};
    btVector3 holdBias_{0, 0, 0};
    btQuaternion lastRotation_ = btQuaternion::getIdentity();
    bool warnedInput_ = false;
};

}  // namespace kb::engine
