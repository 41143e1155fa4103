// PhysicsSystem: the records of rigid bodies, their compounds of colliders and their Bullet properties.
#include <algorithm>

#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/GameObject.h"

namespace kb::engine {
namespace {
// Where the centre of mass sits from the object's origin, in the object's rotated frame (scale applied).
Vector3 measureComOffset(const RigidBody& rb) {
    const Transform& t = rb.transform();
    // A world offset turned back into the object's frame still holds after the object turns. With
    // the object at (5, 2, 0) turned half a turn about y and the mass centre at (6, 2, 0), the
    // difference (1, 0, 0) becomes (-1, 0, 0).
    return Quaternion::inverse(t.rotation()) * (rb.worldCenterOfMass() - t.position());
}
}  // namespace

// Other code keeps raw pointers to the record (record_, the actor's body, the children's owner),
// so it is held by unique_ptr and stays put when bodies_ grows. It can be made before the body is
// enabled, by findOwner or preparedBody, and is not put into the world here.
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
    // actorOf reads this pointer to get from a Bullet object back to its record.
    b.body->setUserPointer(&b.actor);
    b.body->setWorldTransform(bodyWorldPose(b));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    // Noting the change count here keeps syncBody from taking the starting pose for a move.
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
    // Colliders look for their owner again, so triggers that went dormant with this body come
    // back.
    structureDirty_ = true;
}

void PhysicsSystem::bodyDeactivated(RigidBody& rb) {
    anyDirty_ = true;
    if (!rb.record_) return;
    BodyRecord& b = *rb.record_;
    b.active = false;
    // The body leaves the world at once, but its record, compound and children stay for the next
    // enabling.
    removeActor(b.actor);
    forgetActor(b.actor);
    structureDirty_ = true;
}

void PhysicsSystem::bodyDestroyed(RigidBody& rb) {
    if (rb.record_) dropBody(*rb.record_);
}

void PhysicsSystem::dropBody(BodyRecord& rec) {
    BodyRecord* b = &rec;
    // Listeners hear of it first, while the Bullet body still exists. The loop runs over a copy,
    // so a listener may remove itself from listeners_ during the call.
    for (StepListener* l : std::vector<StepListener*>(listeners_)) l->bodyRemoved(*b->body);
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
            // None makes syncCollider look for a new place. The dying body's own children list
            // needs no tidying, since it goes with the record.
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
    // A sync runs only if something is pending, so a row of force calls after one change pays for
    // it once.
    if (sys->anyDirty_ || sys->structureDirty_ || b.propsDirty || b.compoundDirty) sys->sync();
    return b.body.get();
}

void PhysicsSystem::addAngularAcceleration(RigidBody& rb, const btVector3& a) {
    // Calls add up until the amount is used, so two torques given before one step both count.
    bodyRecord(rb).pendingAngularAccel += a;
}

btRigidBody* PhysicsSystem::simulatedBody(RigidBody& rb) {
    BodyRecord& b = bodyRecord(rb);
    // This does not sync: `kinematic` is the value last applied by applyBodyProps, so a fresh
    // setKinematic shows only after the next sync.
    if (!b.active || b.kinematic || !b.actor.inWorld) return nullptr;
    return b.body.get();
}

Vector3 PhysicsSystem::centreOfMassOffset(const btRigidBody& body) const {
    const Actor* a = actorOf(&body);
    return a && a->body ? a->body->comLocal : Vector3::zero();
}

// Bullet puts a body's origin at its centre of mass, so the pose pairs the object's rotation with
// that point and not with the object's position.
btTransform PhysicsSystem::bodyWorldPose(const BodyRecord& b) const {
    return btTransform(toBt(b.component->transform().rotation()), toBt(b.component->worldCenterOfMass()));
}

void PhysicsSystem::applyBodyProps(BodyRecord& b) {
    RigidBody& rb = *b.component;
    btRigidBody& body = *b.body;
    const bool wasInWorld = b.actor.inWorld;
    // The actor is out of the world while its flags and mass change, because Bullet sorts bodies
    // into static and moving ones when they are added. It goes back at the end if it was in and is
    // still active.
    if (wasInWorld) removeActor(b.actor);
    b.propsDirty = false;
    b.kinematic = rb.isKinematic();
    b.comLocal = measureComOffset(rb);
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        // Bullet must not put a kinematic body to sleep, or it would stop following its transform.
        // The state has to be forced both here and on the way back, as the plain setter leaves
        // DISABLE_DEACTIVATION in place.
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        // An empty compound has no extent to take inertia from; the zero vector left here means
        // the body does not turn under torques.
        if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(rb.mass(), inertia);
        body.setMassProps(rb.mass(), inertia);
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    // Gravity comes after the mass, since Bullet stores it as a force worked out from the current
    // mass. The flag stops the world from giving its own gravity to the body when it is added
    // again.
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
        // The radius is the smallest half extent of a child's box, and the largest of these wins.
        // A 2 x 1 x 4 box gives 0.5, so sweeping starts at 0.25 of motion per step with a sphere
        // of radius 0.4. With no children the threshold is 0, which turns sweeping off.
        const float r = std::max(0.0f, std::min({half.x(), half.y(), half.z()}));
        if (r > ccdRadius) {
            ccdRadius = r;
            b.ccdCentre = (lo + hi) * 0.5f;
        }
    }
    body.setCcdMotionThreshold(ccdRadius > 0 ? ccdRadius * 0.5f : 0.0f);
    body.setCcdSweptSphereRadius(ccdRadius * 0.8f);
    // A Bullet body has one surface, so the first collider that has a shape sets it for the whole
    // compound.
    if (!b.compoundOrder.empty()) {
        const Collider& first = *b.compoundOrder.front()->component;
        body.setFriction(first.friction());
        body.setRestitution(first.bounciness());
    }
    body.activate(true);
    if (wasInWorld && b.active) addActor(b.actor);
}

void PhysicsSystem::syncBody(BodyRecord& b) {
    if (!b.active) {
        if (b.actor.inWorld) removeActor(b.actor);
        return;
    }
    RigidBody& rb = *b.component;
    if (b.propsDirty) applyBodyProps(b);
    const Transform& t = rb.transform();
    // The count differs only if the transform changed after the physics last noted it. The offset
    // is measured again because a new scale moves the mass centre too.
    if (t.changeCount() != b.writtenCount) {
        // Moved by code: the body goes there (a kinematic body sweeps there during the step).
        b.comLocal = measureComOffset(rb);
        const btTransform pose = bodyWorldPose(b);
        b.body->setWorldTransform(pose);
        // A kinematic body keeps its old interpolation pose, from which Bullet works out its
        // velocity over the step. Setting both poses would make it jump without pushing anything.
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
        // A child without a shape keeps index -1, so indices in compoundOrder match Bullet's child
        // indices, which ray hits report.
        if (!c->shape) continue;
        c->childIndex = compound->getNumChildShapes();
        compound->addChildShape(c->childPose, c->shape.get());
        b.compoundOrder.push_back(c);
    }
    b.body->setCollisionShape(compound.get());
    // The old compound is retired only after the body points at the new one.
    retired_.push_back(std::move(b.compound));
    b.compound = std::move(compound);
    b.compoundDirty = false;
    b.propsDirty = true;
    applyBodyProps(b);
    // applyBodyProps found the actor already out of the world and so left it out; it is put back
    // here.
    if (wasInWorld && b.active && !b.actor.inWorld) addActor(b.actor);
}

}  // namespace kb::engine
