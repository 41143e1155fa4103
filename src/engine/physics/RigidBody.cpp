// The rigid body component (platform/RigidBody.h), talking to the world's PhysicsSystem.
#include "platform/RigidBody.h"

#include <cmath>

#include "engine/physics/ComponentChecks.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace kb {

using engine::finiteNonNegative;
using engine::PhysicsSystem;
using engine::text;
using engine::where;

namespace {
// Null in a world without physics, so callers check it before use.
PhysicsSystem* systemOf(const Component& c) { return PhysicsSystem::of(c.world()); }
}  // namespace

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

void RigidBody::onEnabled() {
    // The setters refuse such values, but this check mends fields that hold them anyway before the
    // physics reads them. Writing it as a negated test catches NaN too, which fails every
    // comparison.
    if (!(std::isfinite(mass_) && mass_ > 0.0f)) {
        log::warning(where(*this) + " has mass " + std::to_string(mass_) + "; using 1 kg");
        mass_ = 1.0f;
    }
    if (!finiteNonNegative(drag_)) drag_ = 0.0f;
    if (!finiteNonNegative(angularDrag_)) angularDrag_ = 0.05f;
    if (!centerOfMass_.isFinite()) centerOfMass_ = Vector3::zero();
    if (auto* s = systemOf(*this)) s->bodyActivated(*this);
}

void RigidBody::onDisabled() {
    if (auto* s = systemOf(*this)) s->bodyDeactivated(*this);
}

void RigidBody::onDestroyed() {
    // The mark is set before the record goes: from here preparedBody returns null and findOwner
    // passes this body over, so neither makes a new record for it.
    destroyed_ = true;
    if (auto* s = systemOf(*this)) s->bodyDestroyed(*this);
}

void RigidBody::onFieldEdited(std::string_view) {
    // The field's name is not used. Any edit marks all properties, and the next sync applies them
    // together; the setters below come through here as well.
    if (auto* s = systemOf(*this)) s->bodyPropsChanged(*this);
}

// Callers give up on false. One NaN let into Bullet would spread through the solver to the bodies
// in contact.
bool RigidBody::checkFinite(const Vector3& v, const char* what) const {
    if (v.isFinite()) return true;
    log::warning(where(*this) + " ignored a non-finite " + what + " " + text(v));
    return false;
}

void RigidBody::setMass(float kg) {
    if (!(std::isfinite(kg) && kg > 0.0f)) {
        log::warning(where(*this) + " ignored mass " + std::to_string(kg) + " (it must be above 0)");
        return;
    }
    mass_ = kg;
    onFieldEdited("Mass");
}

void RigidBody::setDrag(float d) {
    if (!finiteNonNegative(d)) {
        log::warning(where(*this) + " ignored drag " + std::to_string(d));
        return;
    }
    // No property change is reported, since applyBodyProps does not read drag and holds Bullet's
    // own damping at 0.
    drag_ = d;
}

void RigidBody::setAngularDrag(float d) {
    if (!finiteNonNegative(d)) {
        log::warning(where(*this) + " ignored angular drag " + std::to_string(d));
        return;
    }
    angularDrag_ = d;
}

void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    onFieldEdited("UseGravity");
}

void RigidBody::setKinematic(bool on) {
    isKinematic_ = on;
    onFieldEdited("IsKinematic");
}

void RigidBody::setFreezeRotation(bool x, bool y, bool z) {
    freezeX_ = x;
    freezeY_ = y;
    freezeZ_ = z;
    // One call is enough for three axes, as all of them are read again.
    onFieldEdited("FreezeRotationX");
}

void RigidBody::setCenterOfMass(const Vector3& local) {
    if (!checkFinite(local, "centre of mass")) return;
    centerOfMass_ = local;
    onFieldEdited("CenterOfMass");
}

// The stored centre is local, so it follows the object's position, rotation and scale.
Vector3 RigidBody::worldCenterOfMass() const { return transform().transformPoint(centerOfMass_); }

Vector3 RigidBody::velocity() const {
    // Pending changes are applied first, so reading a velocity may run a sync.
    btRigidBody* b = PhysicsSystem::preparedBody(*this);
    return b ? engine::fromBt(b->getLinearVelocity()) : Vector3::zero();
}

void RigidBody::setVelocity(const Vector3& v) {
    if (!checkFinite(v, "velocity")) return;
    if (btRigidBody* b = PhysicsSystem::preparedBody(*this)) {
        b->setLinearVelocity(engine::toBt(v));
        // Bullet does not wake a sleeping body when its velocity is set, so without this it would
        // stay where it is.
        b->activate(true);
    }
}

Vector3 RigidBody::angularVelocity() const {
    btRigidBody* b = PhysicsSystem::preparedBody(*this);
    return b ? engine::fromBt(b->getAngularVelocity()) : Vector3::zero();
}

void RigidBody::setAngularVelocity(const Vector3& w) {
    if (!checkFinite(w, "angular velocity")) return;
    if (btRigidBody* b = PhysicsSystem::preparedBody(*this)) {
        // The factor is 0 on frozen axes: with y frozen, (1, 2, 3) becomes (1, 0, 3).
        b->setAngularVelocity(engine::toBt(w) * b->getAngularFactor());
        b->activate(true);
    }
}

Vector3 RigidBody::pointVelocity(const Vector3& worldPoint) const {
    btRigidBody* b = PhysicsSystem::preparedBody(*this);
    if (!b) return Vector3::zero();
    // Bullet wants the offset from the mass centre in world axes and returns v + w x r. With v (1,
    // 0, 0), w (0, 2, 0) and r (0, 0, 3) the point moves at (7, 0, 0).
    return engine::fromBt(b->getVelocityInLocalPoint(engine::toBt(worldPoint - worldCenterOfMass())));
}

Vector3 RigidBody::position() const { return transform().position(); }

void RigidBody::setPosition(const Vector3& p) {
    if (!checkFinite(p, "position")) return;
    // Only the transform changes here. syncBody sees the new change count and moves the Bullet
    // body; its velocity is kept.
    transform().setPosition(p);
}

Quaternion RigidBody::rotation() const { return transform().rotation(); }

void RigidBody::setRotation(const Quaternion& q) {
    if (!(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) ||
        Quaternion::dot(q, q) < 1e-12f) {
        log::warning(where(*this) + " ignored a non-finite or zero rotation");
        return;
    }
    transform().setRotation(q.normalized());
}

void RigidBody::addForce(const Vector3& force, ForceMode mode) {
    if (!checkFinite(force, "force")) return;
    btRigidBody* b = PhysicsSystem::preparedBody(*this);
    // Kinematic bodies follow their transform, so forces on them are dropped without a warning.
    if (!b || isKinematic_) return;
    const btVector3 f = engine::toBt(force);
    // The first two modes gather force for the next step, the last two change the velocity at
    // once. For f = 10, a mass of 2 kg and a step of 0.02 s, the speed gains 0.1 with Force, 0.2
    // with Acceleration, 5 with Impulse and 10 with VelocityChange.
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        case ForceMode::Acceleration: b->applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
    }
    b->activate(true);
}

void RigidBody::addRelativeForce(const Vector3& localForce, ForceMode mode) {
    if (!checkFinite(localForce, "force")) return;
    // Only the rotation is applied, so the object's scale does not change the strength.
    addForce(transform().rotation() * localForce, mode);
}

void RigidBody::addForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (!checkFinite(force, "force") || !checkFinite(worldPoint, "force position")) return;
    btRigidBody* b = PhysicsSystem::preparedBody(*this);
    if (!b || isKinematic_) return;
    const btVector3 f = engine::toBt(force);
    // Bullet measures the lever arm from the mass centre; a force through that point causes no
    // spin.
    const btVector3 rel = engine::toBt(worldPoint - worldCenterOfMass());
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->applyForce(f * mass_, rel); break;
        case ForceMode::Impulse: b->applyImpulse(f, rel); break;
        // Multiplying by the mass makes the centre's velocity change by exactly f, while the spin
        // gained still depends on the inertia.
        case ForceMode::VelocityChange: b->applyImpulse(f * mass_, rel); break;
    }
    b->activate(true);
}

void RigidBody::addTorque(const Vector3& torque, ForceMode mode) {
    if (!checkFinite(torque, "torque")) return;
    btRigidBody* b = PhysicsSystem::preparedBody(*this);
    if (!b || isKinematic_) return;
    const btVector3 t = engine::toBt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        // An angular acceleration cannot be turned into a torque by the mass alone, so the system
        // gathers it for the next step. The system is not null here, because preparedBody would
        // have returned null without one.
        case ForceMode::Acceleration: PhysicsSystem::of(world())->addAngularAcceleration(*this, t); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
            break;
    }
    b->activate(true);
}

void RigidBody::addRelativeTorque(const Vector3& localTorque, ForceMode mode) {
    if (!checkFinite(localTorque, "torque")) return;
    addTorque(transform().rotation() * localTorque, mode);
}

bool RigidBody::isSleeping() const {
    btRigidBody* b = PhysicsSystem::preparedBody(*this);
    // A destroyed body, or one in a world without physics, counts as not sleeping.
    return b && !b->isActive();
}

void RigidBody::wakeUp() {
    if (btRigidBody* b = PhysicsSystem::preparedBody(*this)) b->activate(true);
}

}  // namespace kb
