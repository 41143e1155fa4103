/*
 * Keeps a Bullet world in line with the physics components and runs it. Changes leave dirty flags
 * on body and collider records; sync() works them off, and both raycast() and physicsStep() begin
 * with it. A step applies drag, runs Bullet, writes poses back to the transforms, runs the 2D
 * world and delivers contact events last, so that handlers see finished poses. Actors enter and
 * leave through addActor() and removeActor(), which also note the boxes of static ones so that
 * bodies sleeping nearby are woken.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/physics/BulletAdapters.h"
#include "engine/physics/ContactEvents.h"
#include "engine/physics/Physics2DWorld.h"
#include "engine/physics/PhysicsRecords.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace kb::engine {
namespace {

constexpr float kMaxRayLength = 1e6f;

// Replaces Bullet's default, which multiplies the two values: 0.6 against 0.2 gives 0.4 here
// instead of 0.12.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

}  // namespace

// ---------------------------------------------------------------- set-up

PhysicsSystem::PhysicsSystem() {
    // Bullet keeps these callbacks in globals shared by all its worlds in the process; each
    // PhysicsSystem sets the same pair.
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &averageRestitution;
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<ActorDispatcher>(config_.get(), *this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    filter_ = std::make_unique<ActorOverlapFilter>(*this);
    // The pair cache keeps a plain pointer to the filter, so the filter has to outlive the broad
    // phase.
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ =
        std::make_unique<SweptDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get(), *this);
    dynamics_->setGravity(btVector3(0, -9.81f, 0));
    btContactSolverInfo& info = dynamics_->getSolverInfo();
    info.m_numIterations = 10;
    // Overlaps are pushed apart by a separate correction that does not stay in the bodies'
    // velocity, so resolving a deep overlap does not fling them away.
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
    // Components may outlive the system, so their back pointers are cleared before the records are
    // freed.
    for (auto& c : colliders_)
        if (c->component) c->component->record_ = nullptr;
    for (auto& b : bodies_)
        if (b->component) b->component->record_ = nullptr;
    colliders_.clear();
    bodies_.clear();
    // Users go before what they use: the dynamics world still needs the broad phase and dispatcher
    // while it shuts down, the broad phase points to the filter, and the dispatcher to the
    // configuration.
    dynamics_.reset();
    solver_.reset();
    broadphase_.reset();
    filter_.reset();
    dispatcher_.reset();
    config_.reset();
}

namespace {
// One object is registered under two types: the components look up PhysicsSystem, while
// PhysicsWorld::of() finds the public interface. addSystem() gets the same shared object.
void installPhysics(World& world) {
    auto system = std::make_shared<PhysicsSystem>();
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
    if (!masksAllow(a.layer, b.layer)) return false;
    const bool aMoves = a.movesWithBody(), bMoves = b.movesWithBody();
    if (!aMoves && !bMoves) return false;
    // Triggers sense bodies only: never the static ground (a trigger over a big road mesh would cost a
    // narrow-phase test against it every step).
    if (a.isTrigger() && !bMoves) return false;
    if (b.isTrigger() && !aMoves) return false;
    if (a.isTrigger() || b.isTrigger()) return true;
    // Two solid actors need at least one dynamic body, so a kinematic body makes no contacts with
    // static ground or another kinematic body.
    return a.dynamicBody() || b.dynamicBody();
}

std::optional<RayTarget> PhysicsSystem::rayTarget(const btCollisionObject* o) const {
    const Actor* a = actorOf(o);
    if (!a) return std::nullopt;
    RayTarget t;
    t.trigger = a->isTrigger();
    t.body = a->body ? a->body->body.get() : nullptr;
    // False only for a body whose record is not active; static colliders and triggers count as
    // simulated.
    t.simulated = !(a->kind == ActorKind::Body && !a->body->active);
    t.layer = a->layer;
    return t;
}

// Goes straight to the broad phase so that BoxAwareRayCallback handles each candidate. The two
// zero vectors give the ray no thickness.
void PhysicsSystem::rayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const {
    BoxAwareRayCallback ray(from, to, cb);
    broadphase_->rayTest(from, to, ray, btVector3(0, 0, 0), btVector3(0, 0, 0));
}

// A static or trigger actor has one collider, so the child index is ignored; for a body it selects
// the collider behind that child of the compound. An index outside the list gives null.
Collider* PhysicsSystem::colliderOfHit(const Actor& a, int childIndex) const {
    if (a.kind != ActorKind::Body) return a.collider ? a.collider->component : nullptr;
    const auto& order = a.body->compoundOrder;
    if (childIndex < 0 || childIndex >= static_cast<int>(order.size())) return nullptr;
    return order[static_cast<size_t>(childIndex)]->component;
}

// A layer outside 0..31 simply collides with nothing here, whereas the setter throws.
bool PhysicsSystem::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return masksAllow(a, b);
}

void PhysicsSystem::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31)
        throw std::out_of_range("layer pair (" + std::to_string(a) + ", " + std::to_string(b) + ") is outside 0..31");
    // Nothing changes, so the costly refresh of all pairs is skipped.
    if (layersCollide(a, b) == collide) return;
    if (collide) {
        // Both masks are written to keep the rule symmetric: for layers 3 and 5, mask 3 gains bit
        // 5 and mask 5 gains bit 3.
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
    // Bullet passes new world gravity on only to active bodies in its world, so it is set on each
    // one here. Bodies flagged to ignore world gravity keep their own, and all are woken so that
    // resting ones react.
    for (auto& b : bodies_) {
        if (!(b->body->getFlags() & BT_DISABLE_WORLD_GRAVITY)) b->body->setGravity(toBt(g));
        b->body->activate(true);
    }
}

Vector2 PhysicsSystem::gravity2D() const { return physics2D_->gravity(); }
void PhysicsSystem::setGravity2D(const Vector2& g) { physics2D_->setGravity(g); }

// Adding a listener twice has no effect. Only the pointer is kept, so a listener must be removed
// before it is destroyed.
void PhysicsSystem::addListener(StepListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void PhysicsSystem::removeListener(StepListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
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
    // Has to run while inWorld is still true, as staticChanged() ignores actors outside the world;
    // addActor() calls it after setting the flag for the same reason.
    staticChanged(a);
    if (a.kind == ActorKind::Body)
        dynamics_->removeRigidBody(static_cast<btRigidBody*>(a.object));
    else
        dynamics_->removeCollisionObject(a.object);
    a.inWorld = false;
}

// Leaving and re-entering the world drops the actor's cached pairs, so the overlap filter is asked
// again. For a static actor it also notes boxes that wake sleepers nearby.
void PhysicsSystem::refreshPairs(Actor& a) {
    if (!a.inWorld) return;
    removeActor(a);
    addActor(a);
}

void PhysicsSystem::forgetActor(const Actor& a) { events_.forget(a); }

// ---------------------------------------------------------------- sync and step

void PhysicsSystem::sync() {
    for (size_t i = 0; i < bodies_.size();) {
        if (!bodies_[i]->handle) {  // never enabled, and gone without telling
            dropBody(*bodies_[i]);
            // The index stays where it is, because the loop counts on dropBody() taking the record
            // out of the list.
            continue;
        }
        ++i;
    }
    for (auto& b : bodies_) syncBody(*b);
    for (size_t i = 0; i < colliders_.size(); ++i) syncCollider(*colliders_[i]);
    for (auto& b : bodies_) {
        if (!b->active) continue;
        if (b->compoundDirty)
            rebuildCompound(*b);
        else if (b->propsDirty)
            applyBodyProps(*b);
        // Comes after the compound is built, since addActor() turns away an actor without a shape.
        if (!b->actor.inWorld) addActor(b->actor);
    }
    structureDirty_ = false;
    anyDirty_ = false;
    retired_.clear();
    // Runs after all additions and removals, so the boxes noted during this sync are handled in
    // one pass.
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
    // A sleeper 1.2 above a changed floor is woken, because its box reaches 0.3 below the floor's
    // top once widened by 1.5. One touching box is enough.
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
        // Dividing keeps the direction however strong the drag is: a drag of 100 at 0.02 s leaves
        // a third of the speed, while multiplying by 1 - 2 would reverse it.
        if (drag > 0) body.setLinearVelocity(body.getLinearVelocity() / (1.0f + drag * dt));
        if (angularDrag > 0) body.setAngularVelocity(body.getAngularVelocity() / (1.0f + angularDrag * dt));
        // Taken after drag but before listeners and Bullet act, so it holds the speed from before
        // the collisions of this step.
        b->preVelocity = body.getLinearVelocity();
    }
    // Iterates over a copy so that a listener may add or remove listeners during the call. One
    // removed during the pass is still called in it.
    for (StepListener* l : std::vector<StepListener*>(listeners_)) l->prePhysics(dt);
    // With zero substeps Bullet makes one step of exactly dt instead of splitting time into fixed
    // slices.
    dynamics_->stepSimulation(dt, 0);
    writeBack();
    physics2D_->step(dt);
    for (StepListener* l : std::vector<StepListener*>(listeners_)) l->postPhysics(dt);
    events_.collect(*dispatcher_);
    events_.deliver();
    physics2D_->deliverEvents();
}

void PhysicsSystem::writeBack() {
    for (auto& b : bodies_) {
        if (!b->actor.inWorld || b->kinematic || !b->body->isActive()) continue;
        Transform& t = b->component->transform();
        const btTransform& wt = b->body->getWorldTransform();
        const Quaternion rot = fromBt(wt.getRotation()).normalized();
        // Bullet's origin is the centre of mass, so the turned offset is taken off: an origin of
        // (5, 3, 0) with an unrotated offset of (0, 1, 0) puts the object at (5, 2, 0).
        const Vector3 pos = fromBt(wt.getOrigin()) - rot * b->comLocal;
        if (!pos.isFinite()) continue;
        t.setPositionAndRotation(pos, rot);
        // Read after the write, so that a different count later means something else has moved the
        // transform.
        b->writtenCount = t.changeCount();
    }
}

// ---------------------------------------------------------------- queries

std::optional<RaycastHit> PhysicsSystem::raycast(const Ray& ray, float maxDistance, LayerMask layers,
                                                 QueryTriggers triggers) {
    // Moves and edits made since the last step must be in Bullet before the ray is cast.
    sync();
    if (!ray.origin.isFinite() || !ray.direction.isFinite() || ray.direction.sqrMagnitude() < 0.5f) return std::nullopt;
    // The negated comparison also refuses NaN.
    if (!(maxDistance > 0.0f) || layers.empty()) return std::nullopt;
    // The distance may be infinite; the cap keeps the ray's end point finite.
    const float length = std::min(maxDistance, kMaxRayLength);
    const btVector3 from = toBt(ray.origin);
    const btVector3 to = toBt(ray.origin + ray.direction * length);
    QueryRayCallback cb(from, to, *this, layers, triggers == QueryTriggers::Collide);
    rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.collider) return std::nullopt;
    RaycastHit hit;
    // The fraction refers to the capped length: 0.25 of a 200 unit ray is 50.
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = fromBt(cb.m_hitPointWorld);
    Vector3 normal = fromBt(cb.m_hitNormalWorld).normalized();
    // The normal is turned to face the side the ray came from.
    if (Vector3::dot(normal, ray.direction) > 0.0f) normal = -normal;
    hit.normal = normal;
    hit.collider = cb.collider;
    hit.gameObject = &cb.collider->gameObject();
    hit.rigidBody = cb.actor && cb.actor->body ? cb.actor->body->component : nullptr;
    return hit;
}

}  // namespace kb::engine
