#include "engine/physics/PhysicsSystem.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/physics/GridMeshShape.h"
#include "engine/physics/Physics2DWorld.h"
#include "engine/physics/PhysicsRecords.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"

namespace kb::engine {
namespace {

// A solid pair counts as touching from this separation on (Bullet keeps resting contacts near zero).
constexpr float kTouchDistance = 0.005f;
// Relative pose changes of a compound child below these are rounding, not a move.
constexpr float kPoseTolerance = 1e-4f;
constexpr float kMaxRayLength = 1e6f;

btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

class Dispatcher final : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, const PhysicsSystem& system)
        : btCollisionDispatcher(config), system_(system) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        const Actor* x = PhysicsSystem::actorOf(a);
        const Actor* y = PhysicsSystem::actorOf(b);
        if (!x || !y) return false;
        // Pairs where both sides sleep keep their manifold and are not recomputed.
        if (!a->isActive() && !b->isActive()) return false;
        return system_.actorsMayTouch(*x, *y);
    }

private:
    const PhysicsSystem& system_;
};

class OverlapFilter final : public btOverlapFilterCallback {
public:
    explicit OverlapFilter(const PhysicsSystem& system) : system_(system) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Actor* x = PhysicsSystem::actorOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Actor* y = PhysicsSystem::actorOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return x && y && system_.actorsMayTouch(*x, *y);
    }

private:
    const PhysicsSystem& system_;
};

// Nearest hit on the asked layers; triggers only when asked for. Compound children are filtered by their own
// object's layer.
struct QueryRayCallback final : btCollisionWorld::ClosestRayResultCallback {
    QueryRayCallback(const btVector3& from, const btVector3& to, const PhysicsSystem& s, LayerMask m, bool t)
        : ClosestRayResultCallback(from, to), system(s), mask(m), triggers(t) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Actor* a = PhysicsSystem::actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!a) return false;
        if (a->isTrigger() && !triggers) return false;
        return a->kind == ActorKind::Body || mask.contains(a->layer);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const Actor* a = PhysicsSystem::actorOf(r.m_collisionObject);
        if (!a) return m_closestHitFraction;
        Collider* c = nullptr;
        if (a->kind == ActorKind::Body) {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            c = system.colliderOfHit(*a, child);
            if (!c || !mask.contains(c->gameObject().layer())) return m_closestHitFraction;
        } else {
            c = a->collider ? a->collider->component : nullptr;
        }
        collider = c;
        actor = a;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    const PhysicsSystem& system;
    LayerMask mask;
    bool triggers;
    Collider* collider = nullptr;
    const Actor* actor = nullptr;
};

// Ray against an axis-aligned box centred at the origin: entry fraction and the entry face's normal. A ray
// that starts inside does not hit.
bool rayBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& fraction, btVector3& normal) {
    const btVector3 d = to - from;
    btScalar t0 = 0, t1 = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (from[i] < -half[i] || from[i] > half[i]) return false;
            continue;
        }
        btScalar a = (-half[i] - from[i]) / d[i], b = (half[i] - from[i]) / d[i];
        btScalar s = -1;
        if (a > b) {
            std::swap(a, b);
            s = 1;
        }
        if (a > t0) {
            t0 = a;
            axis = i;
            sign = s;
        }
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    if (axis < 0) return false;  // the start is inside
    fraction = t0;
    normal.setZero();
    normal[axis] = sign;
    return true;
}

struct BoxAwareRayCallback final : btBroadphaseRayCallback {
    BoxAwareRayCallback(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb)
        : from_(from), to_(to), cb_(cb) {
        fromT_.setIdentity();
        fromT_.setOrigin(from);
        toT_.setIdentity();
        toT_.setOrigin(to);
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (cb_.m_closestHitFraction == btScalar(0)) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb_.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const auto* box = static_cast<const btBoxShape*>(shape);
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
    btVector3 from_, to_;
    btTransform fromT_, toT_;
    btCollisionWorld::RayResultCallback& cb_;
};

// Continuous collision for bodies of any shape. Bullet sweeps a sphere only for convex bodies, and every body
// here is a compound (so that colliders can sit off the centre of mass): a fast body would pass through a
// thin road mesh. The sphere sits at a centre inside the body's largest collider.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
                  const PhysicsSystem& system)
        : btDiscreteDynamicsWorld(d, b, s, c), system_(system) {}

protected:
    void integrateTransforms(btScalar timeStep) override {
        btTransform predicted;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            body->setHitFraction(1.0f);
            if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
            body->predictIntegratedTransform(timeStep, predicted);
            const btScalar motion2 = (predicted.getOrigin() - body->getWorldTransform().getOrigin()).length2();
            const Actor* self = PhysicsSystem::actorOf(body);
            if (getDispatchInfo().m_useContinuous && self && self->body && body->getCcdSquareMotionThreshold() > 0 &&
                body->getCcdSquareMotionThreshold() < motion2) {
                const btVector3 centre = self->body->ccdCentre;
                btTransform from = body->getWorldTransform();
                from.setOrigin(from * centre);
                btTransform to = predicted;
                to.setBasis(body->getWorldTransform().getBasis());
                to.setOrigin(predicted * centre);
                SweepCallback sweep(system_, *self, body, from.getOrigin(), to.getOrigin());
                sweep.allowedPenetration = getDispatchInfo().m_allowedCcdPenetration;
                btSphereShape sphere(body->getCcdSweptSphereRadius());
                convexSweepTest(&sphere, from, to, sweep);
                if (sweep.hasHit() && sweep.m_closestHitFraction < 1.0f) {
                    body->setHitFraction(sweep.m_closestHitFraction);
                    body->predictIntegratedTransform(timeStep * body->getHitFraction(), predicted);
                    body->setHitFraction(0.0f);
                    body->proceedToTransform(predicted);
                    continue;
                }
            }
            body->proceedToTransform(predicted);
        }
    }

private:
    struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
        SweepCallback(const PhysicsSystem& s, const Actor& a, btRigidBody* b, const btVector3& f, const btVector3& t)
            : ClosestConvexResultCallback(f, t), system(s), self(a), body(b) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Actor* other = PhysicsSystem::actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (!other || other == &self || other->isTrigger() || !other->object->hasContactResponse()) return false;
            return system.actorsMayTouch(self, *other);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            // Moving away from (or along) the surface is no impact.
            const btVector3 n = normalInWorld
                                    ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            btVector3 otherVelocity(0, 0, 0);
            if (const btRigidBody* o = btRigidBody::upcast(r.m_hitCollisionObject))
                otherVelocity = o->getLinearVelocity();
            if (n.dot(body->getLinearVelocity() - otherVelocity) >= -allowedPenetration) return 1.0f;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
        }
        const PhysicsSystem& system;
        const Actor& self;
        btRigidBody* body;
        btScalar allowedPenetration = 0.0f;
    };
    const PhysicsSystem& system_;
};

std::string quoted(const GameObject& g) { return "\"" + g.name() + "\""; }

bool nearlySame(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > kPoseTolerance * kPoseTolerance) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < kPoseTolerance;
}

}  // namespace

// ---------------------------------------------------------------- actors

bool Actor::dynamicBody() const { return kind == ActorKind::Body && body && !body->kinematic; }

GameObject* Actor::identity() const {
    if (body) return &body->component->gameObject();
    return collider ? &collider->component->gameObject() : nullptr;
}

GameObject* Actor::receiver(int index) const {
    if (kind == ActorKind::Body) return index == 0 ? &body->component->gameObject() : nullptr;
    GameObject* own = &collider->component->gameObject();
    if (index == 0) return own;
    if (kind == ActorKind::Trigger && body) {
        GameObject* b = &body->component->gameObject();
        return b != own ? b : nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------- set-up

PhysicsSystem::PhysicsSystem(World& world) : world_(world) {
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &averageRestitution;
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    filter_ = std::make_unique<OverlapFilter>(*this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ =
        std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get(), *this);
    dynamics_->setGravity(btVector3(0, -9.81f, 0));
    btContactSolverInfo& info = dynamics_->getSolverInfo();
    info.m_numIterations = 10;
    info.m_splitImpulse = true;
    for (auto& m : layerMasks_) m = 0xFFFFFFFFu;
    physics2D_ = std::make_unique<Physics2DWorld>(*this);
}

PhysicsSystem::~PhysicsSystem() {
    // Bullet objects leave the world before anything they point at goes.
    for (auto& c : colliders_)
        if (c->actor) removeActor(*c->actor);
    for (auto& b : bodies_) removeActor(b->actor);
    physics2D_.reset();
    for (auto& c : colliders_)
        if (c->component) c->component->record_ = nullptr;
    for (auto& b : bodies_)
        if (b->component) b->component->record_ = nullptr;
    colliders_.clear();
    bodies_.clear();
    dynamics_.reset();
    solver_.reset();
    broadphase_.reset();
    filter_.reset();
    dispatcher_.reset();
    config_.reset();
}

namespace {
void installPhysics(World& world) {
    auto system = std::make_shared<PhysicsSystem>(world);
    world.setService<PhysicsSystem>(system);
    world.setService<PhysicsWorld>(std::shared_ptr<PhysicsWorld>(system));
    world.addSystem(system);
}
}  // namespace
KB_REGISTER_WORLD_SETUP(installPhysics)

// ---------------------------------------------------------------- rules

bool PhysicsSystem::actorsMayTouch(const Actor& a, const Actor& b) const {
    if (&a == &b) return false;
    if (a.body && a.body == b.body) return false;  // a body and the triggers riding on it
    if (((layerMasks_[a.layer] >> b.layer) & 1u) == 0) return false;
    const bool aMoves = a.movesWithBody(), bMoves = b.movesWithBody();
    if (!aMoves && !bMoves) return false;
    // Triggers sense bodies only: never the static ground (a trigger over a big road mesh would cost a
    // narrow-phase test against it every step).
    if (a.isTrigger() && !bMoves) return false;
    if (b.isTrigger() && !aMoves) return false;
    if (a.isTrigger() || b.isTrigger()) return true;
    return a.dynamicBody() || b.dynamicBody();
}

bool PhysicsSystem::wheelRayAccepts(const Actor& chassis, const btCollisionObject* hit) const {
    const Actor* a = actorOf(hit);
    if (!a || a->isTrigger()) return false;  // a car over a finish trigger keeps its wheels on the road
    if (a == &chassis || (a->body && a->body == chassis.body)) return false;
    if (a->kind == ActorKind::Body) {
        if (!a->body->active) return false;
    }
    return ((layerMasks_[chassis.layer] >> a->layer) & 1u) != 0;
}

void PhysicsSystem::rayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const {
    BoxAwareRayCallback ray(from, to, cb);
    broadphase_->rayTest(from, to, ray, btVector3(0, 0, 0), btVector3(0, 0, 0));
}

Collider* PhysicsSystem::colliderOfHit(const Actor& a, int childIndex) const {
    if (a.kind != ActorKind::Body) return a.collider ? a.collider->component : nullptr;
    const auto& order = a.body->compoundOrder;
    if (childIndex < 0 || childIndex >= static_cast<int>(order.size())) return nullptr;
    return order[static_cast<size_t>(childIndex)]->component;
}

bool PhysicsSystem::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return ((layerMasks_[a] >> b) & 1u) != 0;
}

void PhysicsSystem::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31)
        throw std::out_of_range("layer pair (" + std::to_string(a) + ", " + std::to_string(b) + ") is outside 0..31");
    if (layersCollide(a, b) == collide) return;
    if (collide) {
        layerMasks_[a] |= 1u << b;
        layerMasks_[b] |= 1u << a;
    } else {
        layerMasks_[a] &= ~(1u << b);
        layerMasks_[b] &= ~(1u << a);
    }
    // Pairs already made by the broad phase are found again under the new rule.
    for (auto& body : bodies_) refreshPairs(body->actor);
    for (auto& c : colliders_)
        if (c->actor) refreshPairs(*c->actor);
}

Vector3 PhysicsSystem::gravity() const { return fromBt(dynamics_->getGravity()); }

void PhysicsSystem::setGravity(const Vector3& g) {
    if (!g.isFinite()) {
        log::warning("Physics: ignored a non-finite gravity");
        return;
    }
    dynamics_->setGravity(toBt(g));
    for (auto& b : bodies_) {
        if (!(b->body->getFlags() & BT_DISABLE_WORLD_GRAVITY)) b->body->setGravity(toBt(g));
        b->body->activate(true);
    }
}

Vector2 PhysicsSystem::gravity2D() const { return physics2D_->gravity(); }
void PhysicsSystem::setGravity2D(const Vector2& g) { physics2D_->setGravity(g); }

void PhysicsSystem::addListener(StepListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void PhysicsSystem::removeListener(StepListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

// ---------------------------------------------------------------- bodies

BodyRecord& PhysicsSystem::bodyRecord(RigidBody& rb) {
    if (rb.record_) return *rb.record_;
    auto rec = std::make_unique<BodyRecord>();
    BodyRecord& b = *rec;
    b.component = &rb;
    b.handle = Handle<RigidBody>(&rb);
    b.compound = std::make_unique<btCompoundShape>(false, 0);
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, b.compound.get(), btVector3(0, 0, 0));
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setSleepingThresholds(0.1f, 0.1f);
    b.actor.kind = ActorKind::Body;
    b.actor.body = &b;
    b.actor.object = b.body.get();
    b.actor.serial = nextSerial_++;
    b.actor.layer = rb.gameObject().layer();
    b.body->setUserPointer(&b.actor);
    b.body->setWorldTransform(bodyWorldPose(b));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.writtenCount = rb.transform().changeCount();
    rb.record_ = &b;
    bodies_.push_back(std::move(rec));
    return b;
}

void PhysicsSystem::bodyActivated(RigidBody& rb) {
    anyDirty_ = true;
    BodyRecord& b = bodyRecord(rb);
    b.active = true;
    b.propsDirty = true;
    structureDirty_ = true;
}

void PhysicsSystem::bodyDeactivated(RigidBody& rb) {
    anyDirty_ = true;
    if (!rb.record_) return;
    BodyRecord& b = *rb.record_;
    b.active = false;
    removeActor(b.actor);
    forgetActor(b.actor);
    structureDirty_ = true;
}

void PhysicsSystem::bodyDestroyed(RigidBody& rb) {
    if (rb.record_) dropBody(*rb.record_);
}

void PhysicsSystem::dropBody(BodyRecord& rec) {
    BodyRecord* b = &rec;
    for (StepListener* l : std::vector<StepListener*>(listeners_)) l->bodyRemoved(*b);
    removeActor(b->actor);
    forgetActor(b->actor);
    // Its colliders (and the triggers riding on it) find their place again: another body above them, or
    // static.
    for (auto& c : colliders_)
        if (c->owner == b) {
            if (c->actor) {
                removeActor(*c->actor);
                forgetActor(*c->actor);
                c->actor.reset();
                c->object.reset();
            }
            c->owner = nullptr;
            c->childIndex = -1;
            c->placement = ColliderRecord::Placement::None;
        }
    if (RigidBody* rb = b->handle.get()) rb->record_ = nullptr;
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), [b](const auto& p) { return p.get() == b; }),
                  bodies_.end());
    structureDirty_ = true;
    anyDirty_ = true;
}

void PhysicsSystem::bodyPropsChanged(RigidBody& rb) {
    anyDirty_ = true;
    if (rb.record_) rb.record_->propsDirty = true;
}

btRigidBody* PhysicsSystem::preparedBody(const RigidBody& rb) {
    PhysicsSystem* sys = of(rb.world());
    if (!sys || !rb.isAlive() || rb.destroyed_) return nullptr;
    BodyRecord& b = sys->bodyRecord(const_cast<RigidBody&>(rb));
    if (sys->anyDirty_ || sys->structureDirty_ || b.propsDirty || b.compoundDirty) sys->sync();
    return b.body.get();
}

void PhysicsSystem::addAngularAcceleration(RigidBody& rb, const btVector3& a) {
    bodyRecord(rb).pendingAngularAccel += a;
}

btTransform PhysicsSystem::bodyWorldPose(const BodyRecord& b) const {
    const Transform& t = b.component->transform();
    const Quaternion rot = t.rotation();
    const Vector3 com = t.transformPoint(b.component->centerOfMass());
    return btTransform(toBt(rot), toBt(com));
}

void PhysicsSystem::applyBodyProps(BodyRecord& b) {
    RigidBody& rb = *b.component;
    btRigidBody& body = *b.body;
    const bool wasInWorld = b.actor.inWorld;
    if (wasInWorld) removeActor(b.actor);
    b.propsDirty = false;
    b.kinematic = rb.isKinematic();
    const Transform& t = rb.transform();
    b.comLocal = Quaternion::inverse(t.rotation()) * (t.transformPoint(rb.centerOfMass()) - t.position());
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(rb.mass(), inertia);
        body.setMassProps(rb.mass(), inertia);
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    if (rb.useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(dynamics_->getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setAngularFactor(btVector3(rb.rotationFrozen(0) ? 0.0f : 1.0f, rb.rotationFrozen(1) ? 0.0f : 1.0f,
                                    rb.rotationFrozen(2) ? 0.0f : 1.0f));
    body.setDamping(0, 0);
    // Fast bodies sweep a sphere inside their largest collider, so they do not pass through thin road meshes.
    float ccdRadius = 0.0f;
    for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
        btVector3 lo, hi;
        b.compound->getChildShape(i)->getAabb(b.compound->getChildTransform(i), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        const float r = std::max(0.0f, std::min({half.x(), half.y(), half.z()}));
        if (r > ccdRadius) {
            ccdRadius = r;
            b.ccdCentre = (lo + hi) * 0.5f;
        }
    }
    body.setCcdMotionThreshold(ccdRadius > 0 ? ccdRadius * 0.5f : 0.0f);
    body.setCcdSweptSphereRadius(ccdRadius * 0.8f);
    if (!b.compoundOrder.empty()) {
        const Collider& first = *b.compoundOrder.front()->component;
        body.setFriction(first.friction());
        body.setRestitution(first.bounciness());
    }
    body.activate(true);
    if (wasInWorld && b.active) addActor(b.actor);
}

void PhysicsSystem::syncBody(BodyRecord& b, bool /*structureChanged*/) {
    if (!b.active) {
        if (b.actor.inWorld) removeActor(b.actor);
        return;
    }
    RigidBody& rb = *b.component;
    if (b.propsDirty) applyBodyProps(b);
    const Transform& t = rb.transform();
    if (t.changeCount() != b.writtenCount) {
        // Moved by code: the body goes there (a kinematic body sweeps there during the step).
        b.comLocal = Quaternion::inverse(t.rotation()) * (t.transformPoint(rb.centerOfMass()) - t.position());
        const btTransform pose = bodyWorldPose(b);
        b.body->setWorldTransform(pose);
        if (!b.kinematic) {
            b.body->setInterpolationWorldTransform(pose);
            b.body->activate(true);
        }
        if (b.actor.inWorld) dynamics_->updateSingleAabb(b.body.get());
        b.writtenCount = t.changeCount();
    }
    const int layer = rb.gameObject().layer();
    if (layer != b.actor.layer) {
        b.actor.layer = layer;
        refreshPairs(b.actor);
    }
}

void PhysicsSystem::rebuildCompound(BodyRecord& b) {
    const bool wasInWorld = b.actor.inWorld;
    if (wasInWorld) removeActor(b.actor);
    auto compound = std::make_unique<btCompoundShape>(b.children.size() > 8, static_cast<int>(b.children.size()));
    b.compoundOrder.clear();
    for (ColliderRecord* c : b.children) {
        c->childIndex = -1;
        if (!c->shape) continue;
        c->childIndex = compound->getNumChildShapes();
        compound->addChildShape(c->childPose, c->shape.get());
        b.compoundOrder.push_back(c);
    }
    b.body->setCollisionShape(compound.get());
    retired_.push_back(std::move(b.compound));
    b.compound = std::move(compound);
    b.compoundDirty = false;
    b.propsDirty = true;
    applyBodyProps(b);
    if (wasInWorld && b.active && !b.actor.inWorld) addActor(b.actor);
}

// ---------------------------------------------------------------- colliders

void PhysicsSystem::colliderActivated(Collider& c) {
    anyDirty_ = true;
    if (!c.record_) {
        auto rec = std::make_unique<ColliderRecord>();
        rec->component = &c;
        rec->serial = nextSerial_++;
        rec->isMesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
        c.record_ = rec.get();
        colliders_.push_back(std::move(rec));
    }
    c.record_->active = true;
    c.record_->shapeDirty = true;
    structureDirty_ = true;
}

void PhysicsSystem::colliderDeactivated(Collider& c) {
    anyDirty_ = true;
    if (!c.record_) return;
    c.record_->active = false;
    detachCollider(*c.record_);
    structureDirty_ = true;
}

void PhysicsSystem::colliderDestroyed(Collider& c) {
    ColliderRecord* r = c.record_;
    if (!r) return;
    detachCollider(*r);
    // A compound still points at the shape until it is rebuilt at the next sync.
    if (r->shape) retired_.push_back(std::move(r->shape));
    c.record_ = nullptr;
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), [r](const auto& p) { return p.get() == r; }),
                     colliders_.end());
    structureDirty_ = true;
}

void PhysicsSystem::colliderShapeChanged(Collider& c) {
    anyDirty_ = true;
    if (c.record_) c.record_->shapeDirty = true;
}

void PhysicsSystem::colliderFlagsChanged(Collider& c) {
    anyDirty_ = true;
    if (!c.record_) return;
    c.record_->shapeDirty = true;
    structureDirty_ = true;
}

BodyRecord* PhysicsSystem::findOwner(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        for (const auto& comp : t->gameObject().components()) {
            if (!comp->isAlive()) continue;
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get())) {
                if (rb->destroyed_) continue;
                return &const_cast<PhysicsSystem*>(this)->bodyRecord(*rb);
            }
        }
    }
    return nullptr;
}

btTransform PhysicsSystem::colliderWorldPose(const ColliderRecord& r) const {
    const Transform& t = r.component->transform();
    const Quaternion rot = t.rotation();
    const Vector3 pos = t.position() + rot * r.shapeCenter;
    return btTransform(toBt(rot), toBt(pos));
}

void PhysicsSystem::detachCollider(ColliderRecord& r) {
    if (r.placement == ColliderRecord::Placement::Child && r.owner) {
        auto& ch = r.owner->children;
        ch.erase(std::remove(ch.begin(), ch.end(), &r), ch.end());
        r.owner->compoundDirty = true;
    }
    if (r.actor) {
        removeActor(*r.actor);
        forgetActor(*r.actor);
        r.actor.reset();
        r.object.reset();
    }
    r.owner = nullptr;
    r.childIndex = -1;
    r.placement = ColliderRecord::Placement::None;
}

void PhysicsSystem::placeCollider(ColliderRecord& r, ColliderRecord::Placement where, BodyRecord* owner) {
    detachCollider(r);
    r.placement = where;
    r.owner = owner;
    if (where == ColliderRecord::Placement::Child) {
        owner->children.push_back(&r);
        owner->compoundDirty = true;
        return;
    }
    if (where != ColliderRecord::Placement::Own) return;
    Collider& c = *r.component;
    r.actor = std::make_unique<Actor>();
    Actor& a = *r.actor;
    a.kind = c.isTrigger() ? ActorKind::Trigger : ActorKind::Static;
    a.serial = r.serial;
    a.collider = &r;
    a.body = a.kind == ActorKind::Trigger ? owner : nullptr;
    a.layer = c.gameObject().layer();
    a.staticMesh = r.isMesh && a.kind == ActorKind::Static;
    r.object = std::make_unique<btCollisionObject>();
    a.object = r.object.get();
    r.object->setUserPointer(&a);
    int flags = 0;
    if (a.kind == ActorKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= a.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    r.object->setCollisionFlags(flags);
    r.object->setFriction(c.friction());
    r.object->setRestitution(c.bounciness());
    r.object->setWorldTransform(colliderWorldPose(r));
    if (r.shape) {
        r.object->setCollisionShape(r.shape.get());
        addActor(a);
    }
}

void PhysicsSystem::rebuildShape(ColliderRecord& r, const Vector3& scale) {
    r.shapeDirty = false;
    r.builtScale = scale;
    if (r.shape) retired_.push_back(std::move(r.shape));
    const Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    Collider& c = *r.component;
    if (r.isMesh) {
        r.shapeCenter = Vector3::zero();
        buildMeshShape(r, scale);
    } else if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        r.shapeCenter = Vector3::scale(box->center(), scale);
        Vector3 half = Vector3::scale(box->size(), s) * 0.5f;
        half = Vector3::max(half, Vector3(1e-3f, 1e-3f, 1e-3f));
        auto shape = std::make_unique<btBoxShape>(toBt(half));
        shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        r.shape = std::move(shape);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        r.shapeCenter = Vector3::scale(sphere->center(), scale);
        const float radius = std::max(1e-3f, sphere->radius() * std::max({s.x, s.y, s.z}));
        r.shape = std::make_unique<btSphereShape>(radius);
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        r.shapeCenter = Vector3::scale(cap->center(), scale);
        const int axis = cap->direction();
        const float along = s[axis];
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float radius = std::max(1e-3f, cap->radius() * across);
        const float cylinder = std::max(0.0f, cap->height() * along - 2.0f * radius);
        if (axis == 0)
            r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (axis == 2)
            r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        else
            r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
    } else {
        r.shape.reset();
    }
    if (r.placement == ColliderRecord::Placement::Child && r.owner) {
        r.owner->compoundDirty = true;
    } else if (r.actor) {
        Actor& a = *r.actor;
        removeActor(a);
        r.object->setFriction(c.friction());
        r.object->setRestitution(c.bounciness());
        r.object->setWorldTransform(colliderWorldPose(r));
        if (r.shape) {
            r.object->setCollisionShape(r.shape.get());
            addActor(a);
        } else {
            r.object->setCollisionShape(nullptr);
        }
    }
}

void PhysicsSystem::buildMeshShape(ColliderRecord& r, const Vector3& scale) {
    auto& mc = static_cast<MeshCollider&>(*r.component);
    const MeshPtr& mesh = mc.sharedMesh();
    r.builtMesh = mesh;
    r.builtVersion = mesh ? mesh->version() : 0;
    r.shape.reset();
    if (!mesh) return;
    std::string why;
    if (!mesh->isValidForCollision(&why)) {
        log::warning(quoted(mc.gameObject()) + ": MeshCollider refused " + why);
        return;
    }
    const auto& verts = mesh->vertices();
    std::vector<float> scaled(verts.size() * 3);
    for (size_t i = 0; i < verts.size(); ++i) {
        scaled[i * 3 + 0] = verts[i].x * scale.x;
        scaled[i * 3 + 1] = verts[i].y * scale.y;
        scaled[i * 3 + 2] = verts[i].z * scale.z;
    }
    r.shape = std::make_unique<GridMeshShape>(std::move(scaled), mesh->triangles());
}

void PhysicsSystem::syncCollider(ColliderRecord& r) {
    using P = ColliderRecord::Placement;
    if (!r.active) {
        if (r.placement != P::None) detachCollider(r);
        return;
    }
    Collider& c = *r.component;
    const Transform& t = c.transform();
    const unsigned count = t.changeCount();
    const bool moved = count != r.seenCount;
    if (structureDirty_ || moved || r.placement == P::None) {
        BodyRecord* owner = findOwner(c);
        P where = P::Own;
        BodyRecord* placedOn = nullptr;
        if (c.isTrigger()) {
            placedOn = owner;
            if (owner && !owner->active) where = P::Dormant;  // rides on a body that is out of the simulation
        } else if (owner) {
            where = r.isMesh ? P::Refused : P::Child;
            placedOn = owner;
        }
        const bool kindChanged = r.actor && (r.actor->isTrigger() != c.isTrigger());
        if (where != r.placement || placedOn != r.owner || kindChanged) {
            if (where == P::Dormant) {
                detachCollider(r);
                r.placement = P::Dormant;
                r.owner = owner;
            } else if (where == P::Refused) {
                detachCollider(r);
                r.placement = P::Refused;
                r.owner = owner;
                log::warning(quoted(c.gameObject()) + ": MeshCollider refused: a mesh collider is static and cannot " +
                             "move with the rigid body of " + quoted(owner->component->gameObject()));
            } else {
                placeCollider(r, where, placedOn);
            }
        }
    }
    if (r.placement == P::Refused || r.placement == P::Dormant) {
        r.seenCount = count;
        return;
    }
    Vector3 scale = r.builtScale;
    if (moved || r.shapeDirty) {
        scale = t.lossyScale();
        if (!(scale == r.builtScale)) r.shapeDirty = true;
    }
    if (r.isMesh) {
        const MeshPtr& mesh = static_cast<MeshCollider&>(c).sharedMesh();
        if (mesh != r.builtMesh || (mesh && mesh->version() != r.builtVersion)) r.shapeDirty = true;
    }
    if (r.shapeDirty) rebuildShape(r, scale);
    if (r.placement == P::Own && r.actor) {
        if (moved) {
            staticChanged(*r.actor);
            r.object->setWorldTransform(colliderWorldPose(r));
            if (r.actor->inWorld) dynamics_->updateSingleAabb(r.object.get());
            staticChanged(*r.actor);
        }
        const int layer = c.gameObject().layer();
        if (layer != r.actor->layer) {
            r.actor->layer = layer;
            refreshPairs(*r.actor);
        }
    } else if (r.placement == P::Child && r.owner && (moved || r.childIndex < 0)) {
        const btTransform rel = bodyWorldPose(*r.owner).inverse() * colliderWorldPose(r);
        if (!nearlySame(rel, r.childPose)) {
            r.childPose = rel;
            r.owner->compoundDirty = true;
        }
    }
    r.seenCount = count;
}

// ---------------------------------------------------------------- world membership

void PhysicsSystem::addActor(Actor& a) {
    if (a.inWorld || !a.object || !a.object->getCollisionShape()) return;
    if (a.kind == ActorKind::Body) {
        dynamics_->addRigidBody(static_cast<btRigidBody*>(a.object));
    } else {
        dynamics_->addCollisionObject(a.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // Static objects sleep, so pairs with sleeping bodies are not recomputed; riding triggers stay awake.
        a.object->forceActivationState(a.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }
    a.inWorld = true;
    staticChanged(a);
}

void PhysicsSystem::removeActor(Actor& a) {
    if (!a.inWorld) return;
    staticChanged(a);
    if (a.kind == ActorKind::Body)
        dynamics_->removeRigidBody(static_cast<btRigidBody*>(a.object));
    else
        dynamics_->removeCollisionObject(a.object);
    a.inWorld = false;
}

void PhysicsSystem::refreshPairs(Actor& a) {
    if (!a.inWorld) return;
    removeActor(a);
    addActor(a);
}

void PhysicsSystem::forgetActor(const Actor& a) {
    for (auto& e : pending_) {
        if (e.a == &a) e.a = nullptr;
        if (e.b == &a) e.b = nullptr;
    }
}

// ---------------------------------------------------------------- sync and step

void PhysicsSystem::sync() {
    for (size_t i = 0; i < bodies_.size();) {
        if (!bodies_[i]->handle) {  // never enabled, and gone without telling
            dropBody(*bodies_[i]);
            continue;
        }
        ++i;
    }
    for (auto& b : bodies_) syncBody(*b, structureDirty_);
    for (size_t i = 0; i < colliders_.size(); ++i) syncCollider(*colliders_[i]);
    for (auto& b : bodies_) {
        if (!b->active) continue;
        if (b->compoundDirty)
            rebuildCompound(*b);
        else if (b->propsDirty)
            applyBodyProps(*b);
        if (!b->actor.inWorld) addActor(b->actor);
    }
    structureDirty_ = false;
    anyDirty_ = false;
    retired_.clear();
    wakeTouched();
    physics2D_->sync();
}

void PhysicsSystem::staticChanged(const Actor& a) {
    if (!a.inWorld || a.movesWithBody() || !a.object->getCollisionShape()) return;
    btVector3 lo, hi;
    a.object->getCollisionShape()->getAabb(a.object->getWorldTransform(), lo, hi);
    wakeBoxes_.emplace_back(lo, hi);
}

void PhysicsSystem::wakeTouched() {
    if (wakeBoxes_.empty()) return;
    // Generous: a car rests on wheel rays that reach well below its chassis.
    const btVector3 slack(1.5f, 1.5f, 1.5f);
    for (auto& b : bodies_) {
        if (!b->actor.inWorld || b->body->isActive()) continue;
        btVector3 lo, hi;
        b->body->getAabb(lo, hi);
        for (const auto& [wlo, whi] : wakeBoxes_)
            if (TestAabbAgainstAabb2(lo - slack, hi + slack, wlo, whi)) {
                b->body->activate(true);
                break;
            }
    }
    wakeBoxes_.clear();
}

void PhysicsSystem::physicsStep(float dt) {
    ++stepCount_;
    sync();
    for (auto& b : bodies_) {
        if (!b->actor.inWorld || b->kinematic) continue;
        btRigidBody& body = *b->body;
        if (!b->pendingAngularAccel.isZero()) {
            body.setAngularVelocity(body.getAngularVelocity() + b->pendingAngularAccel * body.getAngularFactor() * dt);
            b->pendingAngularAccel.setZero();
            body.activate(true);
        }
        if (!body.isActive()) {
            b->preVelocity.setZero();
            continue;
        }
        const float drag = b->component->drag(), angularDrag = b->component->angularDrag();
        if (drag > 0) body.setLinearVelocity(body.getLinearVelocity() / (1.0f + drag * dt));
        if (angularDrag > 0) body.setAngularVelocity(body.getAngularVelocity() / (1.0f + angularDrag * dt));
        b->preVelocity = body.getLinearVelocity();
    }
    for (StepListener* l : std::vector<StepListener*>(listeners_)) l->prePhysics(dt);
    dynamics_->stepSimulation(dt, 0);
    writeBack();
    physics2D_->step(dt);
    for (StepListener* l : std::vector<StepListener*>(listeners_)) l->postPhysics(dt);
    collectEvents();
    for (size_t i = 0; i < pending_.size(); ++i) deliver(pending_[i]);
    pending_.clear();
    physics2D_->deliverEvents();
}

void PhysicsSystem::writeBack() {
    for (auto& b : bodies_) {
        if (!b->actor.inWorld || b->kinematic || !b->body->isActive()) continue;
        Transform& t = b->component->transform();
        const btTransform& wt = b->body->getWorldTransform();
        const Quaternion rot = fromBt(wt.getRotation()).normalized();
        const Vector3 pos = fromBt(wt.getOrigin()) - rot * b->comLocal;
        if (!pos.isFinite()) continue;
        t.setPositionAndRotation(pos, rot);
        b->writtenCount = t.changeCount();
    }
}

void PhysicsSystem::collectEvents() {
    std::vector<PairKey> now;
    pending_.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        Actor* a = actorOf(m->getBody0());
        Actor* b = actorOf(m->getBody1());
        if (!a || !b || !a->inWorld || !b->inWorld) continue;
        const bool trigger = a->isTrigger() || b->isTrigger();
        int best = 0;
        float bestDistance = std::numeric_limits<float>::max();
        for (int p = 0; p < points; ++p) {
            const float d = m->getContactPoint(p).getDistance();
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
        const PairKey key{std::min(a->serial, b->serial), std::max(a->serial, b->serial)};
        const bool was = std::binary_search(touching_.begin(), touching_.end(), key);
        // Touching starts at contact (overlap for triggers) and lasts while Bullet keeps the manifold.
        if (!was && bestDistance > (trigger ? 0.0f : kTouchDistance)) continue;
        now.push_back(key);
        if (was) continue;
        const bool queued = std::any_of(pending_.begin(), pending_.end(), [&](const PendingEvent& e) {
            return e.a && e.b && PairKey{std::min(e.a->serial, e.b->serial), std::max(e.a->serial, e.b->serial)} == key;
        });
        if (queued) continue;
        const btManifoldPoint& pt = m->getContactPoint(best);
        PendingEvent e;
        e.a = a;
        e.b = b;
        e.trigger = trigger;
        e.point = fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        e.normalOnB = fromBt(pt.m_normalWorldOnB);
        const btVector3 va = a->body ? a->body->preVelocity : btVector3(0, 0, 0);
        const btVector3 vb = b->body ? b->body->preVelocity : btVector3(0, 0, 0);
        e.relVelocityAB = fromBt(va - vb);
        pending_.push_back(e);
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    touching_ = std::move(now);
    // Contacts first, then trigger entries, each in manifold order.
    std::stable_partition(pending_.begin(), pending_.end(), [](const PendingEvent& e) { return !e.trigger; });
}

void PhysicsSystem::deliver(const PendingEvent& e) {
    // Either side may be destroyed by an earlier hook; forgetActor clears the pointers then. The side whose
    // component was enabled first hears first.
    const PendingEvent* ev = &e;
    if (!ev->a || !ev->b) return;
    const bool aFirst = ev->a->serial < ev->b->serial;
    for (int i = 0; i < 2; ++i) {
        const bool sideA = (i == 0) == aFirst;
        Actor* self = sideA ? ev->a : ev->b;
        Actor* other = sideA ? ev->b : ev->a;
        if (!self || !other) return;
        Contact c;
        c.point = ev->point;
        c.normal = sideA ? ev->normalOnB : -ev->normalOnB;
        c.relativeVelocity = sideA ? ev->relVelocityAB : -ev->relVelocityAB;
        deliverOne(*self, *other, ev->trigger, c);
    }
}

void PhysicsSystem::deliverOne(Actor& self, Actor& other, bool trigger, const Contact& contactIn) {
    GameObject* receivers[2] = {self.receiver(0), self.receiver(1)};
    Handle<GameObject> otherObject(other.identity());
    Handle<GameObject> recv[2] = {Handle<GameObject>(receivers[0]), Handle<GameObject>(receivers[1])};
    for (auto& h : recv) {
        GameObject* g = h.get();
        GameObject* o = otherObject.get();
        if (!g || !o || g->isBeingDestroyed() || o->isBeingDestroyed() || !g->activeInHierarchy()) continue;
        std::vector<Handle<Component>> comps;
        comps.reserve(g->components().size());
        for (const auto& c : g->components()) comps.emplace_back(c.get());
        for (auto& hc : comps) {
            Component* c = hc.get();
            g = h.get();
            o = otherObject.get();
            if (!g || !o || g->isBeingDestroyed() || o->isBeingDestroyed()) return;
            if (!c || !c->enabled() || !g->activeInHierarchy()) continue;
            if (trigger) {
                TriggerContact t{o, o->tag()};
                c->onTriggerEntered(t);
            } else {
                Contact contact = contactIn;
                contact.other = o;
                contact.otherTag = o->tag();
                c->onContact(contact);
            }
        }
    }
}

// ---------------------------------------------------------------- queries

std::optional<RaycastHit> PhysicsSystem::raycast(const Ray& ray, float maxDistance, LayerMask layers,
                                                 QueryTriggers triggers) {
    sync();
    if (!ray.origin.isFinite() || !ray.direction.isFinite() || ray.direction.sqrMagnitude() < 0.5f) return std::nullopt;
    if (!(maxDistance > 0.0f) || layers.empty()) return std::nullopt;
    const float length = std::min(maxDistance, kMaxRayLength);
    const btVector3 from = toBt(ray.origin);
    const btVector3 to = toBt(ray.origin + ray.direction * length);
    QueryRayCallback cb(from, to, *this, layers, triggers == QueryTriggers::Collide);
    rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.collider) return std::nullopt;
    RaycastHit hit;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = fromBt(cb.m_hitPointWorld);
    Vector3 normal = fromBt(cb.m_hitNormalWorld).normalized();
    if (Vector3::dot(normal, ray.direction) > 0.0f) normal = -normal;
    hit.normal = normal;
    hit.collider = cb.collider;
    hit.gameObject = &cb.collider->gameObject();
    hit.rigidBody = cb.actor && cb.actor->body ? cb.actor->body->component : nullptr;
    return hit;
}

}  // namespace kb::engine
