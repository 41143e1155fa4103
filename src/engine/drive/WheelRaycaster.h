#pragma once
// The wheel rays of a car: Bullet's raycast vehicle asks where each wheel's ray meets the ground. Only the
// drive code knows which objects may carry a wheel (see wheelRayAccepts).
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

class btCollisionObject;
class btRigidBody;

namespace kb::engine {

class PhysicsSystem;

// Whether a wheel ray of the car whose chassis is `chassis` may rest on `hit`: not on a trigger (a car over a
// finish trigger keeps its wheels on the road), not on the car itself, not on a body out of the simulation,
// and only on layers that collide with the car's.
bool wheelRayAccepts(const PhysicsSystem& physics, const btRigidBody& chassis, const btCollisionObject* hit);

class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(const PhysicsSystem& physics, const btRigidBody& chassis) : physics_(physics), chassis_(chassis) {}

    // The nearest accepted hit; a surface hit from behind still carries the wheel, and a near-vertical face
    // (a kerb) pushes along the ray instead of sideways.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    const PhysicsSystem& physics_;
    const btRigidBody& chassis_;
};

}  // namespace kb::engine
