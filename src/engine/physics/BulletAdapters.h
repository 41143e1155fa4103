#pragma once
// Bullet's classes adapted to the physics' rules: which pairs may touch (layers, triggers, bodies), ray
// queries that filter by layer and hit boxes exactly, and continuous collision for compound bodies. Private
// to the physics sources.
#include <btBulletDynamicsCommon.h>

#include "platform/Physics.h"

namespace kb::engine {

class PhysicsSystem;
struct Actor;

// The narrow phase asks the system's rules before it computes a pair; pairs where both sides sleep keep
// their manifold and are not recomputed.
class ActorDispatcher final : public btCollisionDispatcher {
public:
    ActorDispatcher(btCollisionConfiguration* config, const PhysicsSystem& system);
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

private:
    const PhysicsSystem& system_;
};

// The broad phase makes pairs only where the system's rules let two actors touch.
class ActorOverlapFilter final : public btOverlapFilterCallback {
public:
    explicit ActorOverlapFilter(const PhysicsSystem& system);
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

private:
    const PhysicsSystem& system_;
};

// Nearest hit on the asked layers; triggers only when asked for. Compound children are filtered by their own
// object's layer.
struct QueryRayCallback final : btCollisionWorld::ClosestRayResultCallback {
    QueryRayCallback(const btVector3& from, const btVector3& to, const PhysicsSystem& s, LayerMask m, bool t);
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override;

    const PhysicsSystem& system;
    LayerMask mask;
    bool triggers;
    Collider* collider = nullptr;
    const Actor* actor = nullptr;
};

// Walks the broad phase along a ray and tests each object the callback wants: boxes intersected exactly
// (Bullet's convex cast misses large boxes, such as a ground slab, from a short ray), other shapes by Bullet.
struct BoxAwareRayCallback final : btBroadphaseRayCallback {
    BoxAwareRayCallback(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb);
    bool process(const btBroadphaseProxy* proxy) override;

    btVector3 from_, to_;
    btTransform fromT_, toT_;
    btCollisionWorld::RayResultCallback& cb_;
};

// Continuous collision for bodies of any shape. Bullet sweeps a sphere only for convex bodies, and every body
// here is a compound (so that colliders can sit off the centre of mass): a fast body would pass through a
// thin road mesh. The sphere sits at a centre inside the body's largest collider.
class SweptDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    SweptDynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
                       const PhysicsSystem& system);

protected:
    void integrateTransforms(btScalar timeStep) override;

private:
    struct SweepCallback;
    // Moves the body along its sweep up to the first impact; false when it meets nothing on the way.
    bool sweepToImpact(btRigidBody& body, const Actor& self, btScalar timeStep, btTransform& predicted);
    const PhysicsSystem& system_;
};

}  // namespace kb::engine
