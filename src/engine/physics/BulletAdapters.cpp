/*
 * Applies the physics system's rules where Bullet picks pairs, casts rays and moves bodies. The
 * overlap filter and the dispatcher ask the same rule about a pair, first when it is made and
 * again before its contacts are computed. For rays, BoxAwareRayCallback walks the candidates and
 * hands hits to a result callback such as QueryRayCallback, which keeps the nearest.
 * SweptDynamicsWorld replaces Bullet's moving of bodies, so that fast ones stop at their first
 * impact. Objects without an Actor take no part in any of these.
 */
#include "engine/physics/BulletAdapters.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/GameObject.h"

namespace kb::engine {

// ---------------------------------------------------------------- pair rules

ActorDispatcher::ActorDispatcher(btCollisionConfiguration* config, const PhysicsSystem& system)
    : btCollisionDispatcher(config), system_(system) {}

// Bullet keeps a pair for as long as its boxes overlap, so asking again here lets a change of
// rules since the pair was made take effect.
bool ActorDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    const Actor* x = PhysicsSystem::actorOf(a);
    const Actor* y = PhysicsSystem::actorOf(b);
    if (!x || !y) return false;
    // Pairs where both sides sleep keep their manifold and are not recomputed.
    if (!a->isActive() && !b->isActive()) return false;
    return system_.actorsMayTouch(*x, *y);
}

ActorOverlapFilter::ActorOverlapFilter(const PhysicsSystem& system) : system_(system) {}

bool ActorOverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Actor* x = PhysicsSystem::actorOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Actor* y = PhysicsSystem::actorOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return x && y && system_.actorsMayTouch(*x, *y);
}

// ---------------------------------------------------------------- ray queries

QueryRayCallback::QueryRayCallback(const btVector3& from, const btVector3& to, const PhysicsSystem& s, LayerMask m,
                                   bool t)
    : ClosestRayResultCallback(from, to), system(s), mask(m), triggers(t) {
    // Selects Bullet's GJK convex cast for rays against convex shapes in place of its default
    // sub-simplex cast.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
}

bool QueryRayCallback::needsCollision(btBroadphaseProxy* proxy) const {
    const Actor* a = PhysicsSystem::actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!a) return false;
    if (a->isTrigger() && !triggers) return false;
    // A body passes whatever its layer, because its colliders may be on different layers;
    // addSingleResult() checks the one that was hit.
    return a->kind == ActorKind::Body || mask.contains(a->layer);
}

btScalar QueryRayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) {
    const Actor* a = PhysicsSystem::actorOf(r.m_collisionObject);
    // Returning the unchanged closest fraction refuses the hit, and the search goes on with the
    // same limit.
    if (!a) return m_closestHitFraction;
    Collider* c = nullptr;
    if (a->kind == ActorKind::Body) {
        // For a convex child of a compound, Bullet reports the child's index in m_triangleIndex;
        // it leads to the collider whose layer counts.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        c = system.colliderOfHit(*a, child);
        if (!c || !mask.contains(c->gameObject().layer())) return m_closestHitFraction;
    } else {
        c = a->collider ? a->collider->component : nullptr;
    }
    // Stored only after the filters pass. Bullet reports a hit only if it is no farther than the
    // closest so far, so the last pair stored belongs to the nearest hit.
    collider = c;
    actor = a;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
}

namespace {
// Ray against an axis-aligned box centred at the origin: entry fraction and the entry face's normal. A ray
// that starts inside does not hit.
bool rayBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& fraction, btVector3& normal) {
    // Each axis gives the ray an interval between two faces; t0 is the latest entry and t1 the
    // earliest exit. With half size 1 and a ray along x from -3 to 1, entry is (-1 + 3) / 4 = 0.5
    // and the normal is -x.
    const btVector3 d = to - from;
    btScalar t0 = 0, t1 = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them: it misses if it runs outside,
        // and otherwise the axis sets no limit. This also avoids dividing by almost zero.
        if (std::fabs(d[i]) < 1e-12f) {
            if (from[i] < -half[i] || from[i] > half[i]) return false;
            continue;
        }
        btScalar a = (-half[i] - from[i]) / d[i], b = (half[i] - from[i]) / d[i];
        // A ray in the positive direction enters by the low face, whose normal is negative. If the
        // swap below is needed, the ray runs the other way and enters by the high face.
        btScalar s = -1;
        if (a > b) {
            std::swap(a, b);
            s = 1;
        }
        // t0 has to rise above zero for an entry axis to be set, so a ray starting exactly on a
        // face and going in counts as starting inside.
        if (a > t0) {
            t0 = a;
            axis = i;
            sign = s;
        }
        // t1 starts at 1, so a box beyond the end of the ray is a miss.
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    if (axis < 0) return false;  // the start is inside
    fraction = t0;
    normal.setZero();
    normal[axis] = sign;
    return true;
}
}  // namespace

BoxAwareRayCallback::BoxAwareRayCallback(const btVector3& from, const btVector3& to,
                                         btCollisionWorld::RayResultCallback& cb)
    : from_(from), to_(to), cb_(cb) {
    fromT_.setIdentity();
    fromT_.setOrigin(from);
    toT_.setIdentity();
    toT_.setOrigin(to);
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
        // Bullet's tree walk multiplies by these inverses; a zero component gets a huge value in
        // place of a division by zero.
        m_rayDirectionInverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    // The direction has unit length, so this is the ray's length: a ray from the origin to (0, 3,
    // 4) gives 5.
    m_lambda_max = dir.dot(to - from);
}

bool BoxAwareRayCallback::process(const btBroadphaseProxy* proxy) {
    if (cb_.m_closestHitFraction == btScalar(0)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb_.needsCollision(object->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const auto* box = static_cast<const btBoxShape*>(shape);
        // rayBox() needs the box centred and unrotated, so the ray is moved into box space. The
        // fraction is the same in both spaces; only the normal has to be turned back.
        const btTransform inv = object->getWorldTransform().inverse();
        btScalar fraction;
        btVector3 normal;
        if (rayBox(inv * from_, inv * to_, box->getHalfExtentsWithMargin(), fraction, normal) &&
            fraction < cb_.m_closestHitFraction) {
            btCollisionWorld::LocalRayResult r(object, nullptr, object->getWorldTransform().getBasis() * normal,
                                               fraction);
            cb_.addSingleResult(r, true);
        }
        return true;
    }
    btCollisionWorld::rayTestSingle(fromT_, toT_, object, shape, object->getWorldTransform(), cb_);
    return true;
}

// ---------------------------------------------------------------- continuous collision

struct SweptDynamicsWorld::SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const PhysicsSystem& s, const Actor& a, btRigidBody* b, const btVector3& f, const btVector3& t)
        : ClosestConvexResultCallback(f, t), system(s), self(a), body(b) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Actor* other = PhysicsSystem::actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        // Triggers and objects without contact response must not stop a body, and the body must
        // not hit itself, since the sweep starts inside it.
        if (!other || other == &self || other->isTrigger() || !other->object->hasContactResponse()) return false;
        return system.actorsMayTouch(self, *other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // Moving away from (or along) the surface is no impact.
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        btVector3 otherVelocity(0, 0, 0);
        if (const btRigidBody* o = btRigidBody::upcast(r.m_hitCollisionObject)) otherVelocity = o->getLinearVelocity();
        // The normal points out of the surface, so an approach at speed 10 gives -10. With a limit
        // of 0, that is an impact while 0 or 3 is not; returning 1 refuses the hit and lets the
        // sweep go on.
        if (n.dot(body->getLinearVelocity() - otherVelocity) >= -allowedPenetration) return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const PhysicsSystem& system;
    const Actor& self;
    btRigidBody* body;
    btScalar allowedPenetration = 0.0f;
};

SweptDynamicsWorld::SweptDynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                                       btCollisionConfiguration* c, const PhysicsSystem& system)
    : btDiscreteDynamicsWorld(d, b, s, c), system_(system) {}

// Each active dynamic body is moved once: by sweepToImpact() when it hits something, otherwise to
// its predicted place.
void SweptDynamicsWorld::integrateTransforms(btScalar timeStep) {
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        body->setHitFraction(1.0f);
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        body->predictIntegratedTransform(timeStep, predicted);
        // Both sides of the comparison are squared: a move of 0.5 gives 0.25 and is swept only if
        // the squared threshold is above zero and below that.
        const btScalar motion2 = (predicted.getOrigin() - body->getWorldTransform().getOrigin()).length2();
        const Actor* self = PhysicsSystem::actorOf(body);
        if (getDispatchInfo().m_useContinuous && self && self->body && body->getCcdSquareMotionThreshold() > 0 &&
            body->getCcdSquareMotionThreshold() < motion2 && sweepToImpact(*body, *self, timeStep, predicted))
            continue;
        body->proceedToTransform(predicted);
    }
}

bool SweptDynamicsWorld::sweepToImpact(btRigidBody& body, const Actor& self, btScalar timeStep,
                                       btTransform& predicted) {
    // The centre is in body space and goes through the start and the predicted transform, so the
    // sweep's end includes the shift caused by the body's turning. The sphere itself keeps one
    // rotation along the way.
    const btVector3 centre = self.body->ccdCentre;
    btTransform from = body.getWorldTransform();
    from.setOrigin(from * centre);
    btTransform to = predicted;
    to.setBasis(body.getWorldTransform().getBasis());
    to.setOrigin(predicted * centre);
    SweepCallback sweep(system_, self, &body, from.getOrigin(), to.getOrigin());
    sweep.allowedPenetration = getDispatchInfo().m_allowedCcdPenetration;
    btSphereShape sphere(body.getCcdSweptSphereRadius());
    convexSweepTest(&sphere, from, to, sweep);
    if (!(sweep.hasHit() && sweep.m_closestHitFraction < 1.0f)) return false;
    body.setHitFraction(sweep.m_closestHitFraction);
    // Predicts again for the part of the step before the impact: a step of 0.02 with a hit at 0.25
    // moves the body for 0.005. The velocity is not changed here, so the contact is left to the
    // solver.
    body.predictIntegratedTransform(timeStep * body.getHitFraction(), predicted);
    body.setHitFraction(0.0f);
    body.proceedToTransform(predicted);
    return true;
}

}  // namespace kb::engine
