/*
 * Finds where each wheel ray meets something that may carry the car. castRay runs the ray through
 * the physics with a callback that asks wheelRayAccepts about each candidate, then turns the
 * closest accepted hit into the point, normal and fraction that Bullet's vehicle reads.
 */
#include "engine/drive/WheelRaycaster.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/PhysicsSystem.h"

namespace kb::engine {
namespace {
constexpr float kSteepCos = 0.2f;  // wheel contacts steeper than this take the ray's direction as normal

struct WheelRayCallback final : btCollisionWorld::ClosestRayResultCallback {
    WheelRayCallback(const btVector3& f, const btVector3& t, const PhysicsSystem& p, const btRigidBody& c)
        : ClosestRayResultCallback(f, t), physics(p), chassis(c) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    // Replaces the base class's group and mask test altogether, so wheelRayAccepts alone decides.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return wheelRayAccepts(physics, chassis, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    const PhysicsSystem& physics;
    const btRigidBody& chassis;
};
}  // namespace

bool wheelRayAccepts(const PhysicsSystem& physics, const btRigidBody& chassis, const btCollisionObject* hit) {
    const std::optional<RayTarget> target = physics.rayTarget(hit);
    if (!target || target->trigger) return false;
    if (target->body == &chassis || !target->simulated) return false;
    // Without a target for the chassis there is no layer to compare, and the hit is refused.
    const std::optional<RayTarget> car = physics.rayTarget(&chassis);
    return car && physics.layersCollide(car->layer, target->layer);
}

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    WheelRayCallback cb(from, to, physics_, chassis_);
    physics_.rayTest(from, to, cb);
    // Null tells the vehicle that the wheel is in the air; result is left untouched.
    if (!cb.hasHit()) return nullptr;
    const btVector3 dir = (to - from).normalized();
    btVector3 n = cb.m_hitNormalWorld.normalized();
    if (n.dot(dir) > 0) n = -n;  // a surface hit from behind still carries the wheel
    // With a ray straight down, a face sloped 80 degrees gives 0.17 and is treated as flat ground,
    // while one at 75 degrees gives 0.26 and keeps its own normal.
    if (-n.dot(dir) < kSteepCos) n = -dir;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = n;
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

}  // namespace kb::engine
