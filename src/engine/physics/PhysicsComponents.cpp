// The physics components of the platform, talking to the world's PhysicsSystem, and their registration.
#include <cmath>
#include <stdexcept>

#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"
#include "platform/Physics.h"
#include "platform/Physics2D.h"
#include "platform/RigidBody.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"

namespace kb {

using engine::PhysicsSystem;

namespace {
// Null when the world has no PhysicsSystem; callers test for that and then do no more than keep
// the component's own fields.
PhysicsSystem* systemOf(const Component& c) { return PhysicsSystem::of(c.world()); }

std::string where(const Component& c) { return "\"" + c.gameObject().name() + "\": " + std::string(c.typeName()); }

std::string text(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Zero passes; NaN, infinities and negative values do not. The setters for drag, friction, radius
// and height all rely on this one test.
bool finiteNonNegative(float v) { return std::isfinite(v) && v >= 0.0f; }
}  // namespace

// ---------------------------------------------------------------- layer masks

LayerMask LayerMask::of(std::initializer_list<int> layers) {
    LayerMask m;
    for (int l : layers) m.add(l);
    return m;
}

// Layer n is bit n, so adding layers 0 and 3 gives 1 | 8 = 9. The range test has to come before
// the shift, because shifting a 32-bit value by a negative count or by 32 and more is undefined.
LayerMask& LayerMask::add(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    bits |= 1u << layer;
    return *this;
}

LayerMask& LayerMask::remove(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    bits &= ~(1u << layer);
    return *this;
}

// Takes either a whole mask as a number or a list of layer numbers: 9 and [0, 3] give the same
// mask. Comparing with floor() rejects fractions and NaN, and a double holds each 32-bit integer
// exactly, so the upper bound is exact.
void FieldCodec<LayerMask>::read(const Value& v, LayerMask& out, FieldReader& r) {
    if (v.isNumber()) {
        const double d = v.asNumber();
        if (d != std::floor(d) || d < 0 || d > 4294967295.0) r.fail("expected a layer mask from 0 to 4294967295");
        out = LayerMask(static_cast<std::uint32_t>(d));
        return;
    }
    r.expect(v, Value::Kind::Array);
    LayerMask m;
    for (size_t i = 0; i < v.size(); ++i) {
        FieldReader::PathScope s(r, i);
        const Value& e = v.asArray()[i];
        r.expect(e, Value::Kind::Number);
        const double d = e.asNumber();
        if (d != std::floor(d) || d < 0 || d > 31) r.fail("expected a layer number from 0 to 31");
        m.add(static_cast<int>(d));
    }
    out = m;
}

// The result is a list in ascending order whichever form was read, so a mask given as the number 9
// is written as [0, 3].
Value FieldCodec<LayerMask>::write(const LayerMask& m, FieldWriter&) {
    Value::Array a;
    for (int i = 0; i < 32; ++i)
        if (m.contains(i)) a.emplace_back(i);
    return a;
}

// For callers that cannot go on without physics: a missing service throws here, whereas the
// components treat a missing system as nothing to do.
PhysicsWorld& PhysicsWorld::of(const World& world) {
    auto* p = world.service<PhysicsWorld>();
    if (!p) throw std::logic_error("this world has no physics");
    return *p;
}

// ---------------------------------------------------------------- rigid body

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

// Stored fields may hold values that did not pass through the setters, so they are repaired here,
// before the system is told about the body. A bad mass becomes 1 with a warning; bad drags and a
// bad centre of mass are replaced silently.
void RigidBody::onEnabled() {
    // Written as a negated "good" test so that NaN, which fails each comparison, also ends up in
    // the repair branch.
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
    // Set before the system is told: from here on engineBody() returns null instead of asking for
    // a body for a component that is going away.
    destroyed_ = true;
    if (auto* s = systemOf(*this)) s->bodyDestroyed(*this);
}

// The field name is ignored, as one notice covers all properties. The setters below call this too,
// so an edit from code and one from an editor take the same path.
void RigidBody::onFieldEdited(std::string_view) {
    if (auto* s = systemOf(*this)) s->bodyPropsChanged(*this);
}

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
    // No notice is needed, unlike for mass: physicsStep() reads both drags from the component on
    // each step.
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

// The three flags are stored first and reported once; which name is passed does not matter, since
// onFieldEdited() ignores it.
void RigidBody::setFreezeRotation(bool x, bool y, bool z) {
    freezeX_ = x;
    freezeY_ = y;
    freezeZ_ = z;
    onFieldEdited("FreezeRotationX");
}

void RigidBody::setCenterOfMass(const Vector3& local) {
    if (!checkFinite(local, "centre of mass")) return;
    centerOfMass_ = local;
    onFieldEdited("CenterOfMass");
}

Vector3 RigidBody::worldCenterOfMass() const { return transform().transformPoint(centerOfMass_); }

// The single way from the component to its Bullet body. It fills in sys even when it returns null,
// and a non-null result means sys is non-null too, which addTorque() relies on. The cast is there
// because const getters such as velocity() come through here while preparedBody() takes a mutable
// component.
btRigidBody* RigidBody::engineBody(engine::PhysicsSystem*& sys) const {
    const RigidBody& rb = *this;
    sys = PhysicsSystem::of(rb.world());
    if (!sys || !rb.isAlive() || rb.destroyed_) return nullptr;
    return sys->preparedBody(const_cast<RigidBody&>(rb));
}

Vector3 RigidBody::velocity() const {
    PhysicsSystem* s;
    btRigidBody* b = engineBody(s);
    return b ? engine::fromBt(b->getLinearVelocity()) : Vector3::zero();
}

void RigidBody::setVelocity(const Vector3& v) {
    if (!checkFinite(v, "velocity")) return;
    PhysicsSystem* s;
    if (btRigidBody* b = engineBody(s)) {
        b->setLinearVelocity(engine::toBt(v));
        // Bullet does not move a sleeping body, so without waking it the new velocity would have
        // no effect. The same goes for the other activate(true) calls below.
        b->activate(true);
    }
}

Vector3 RigidBody::angularVelocity() const {
    PhysicsSystem* s;
    btRigidBody* b = engineBody(s);
    return b ? engine::fromBt(b->getAngularVelocity()) : Vector3::zero();
}

void RigidBody::setAngularVelocity(const Vector3& w) {
    if (!checkFinite(w, "angular velocity")) return;
    PhysicsSystem* s;
    if (btRigidBody* b = engineBody(s)) {
        // Bullet stores the angular velocity as given, so frozen axes must be masked here: with a
        // factor of (1, 0, 1), a request of (1, 2, 3) becomes (1, 0, 3).
        b->setAngularVelocity(engine::toBt(w) * b->getAngularFactor());
        b->activate(true);
    }
}

Vector3 RigidBody::pointVelocity(const Vector3& worldPoint) const {
    PhysicsSystem* s;
    btRigidBody* b = engineBody(s);
    if (!b) return Vector3::zero();
    // Despite its name, the Bullet call wants the offset from the centre of mass along world axes,
    // and returns v + w x r. A body at rest spinning at (0, 2, 0) has the velocity (0, 0, -2) at
    // offset (1, 0, 0).
    return engine::fromBt(b->getVelocityInLocalPoint(engine::toBt(worldPoint - worldCenterOfMass())));
}

Vector3 RigidBody::position() const { return transform().position(); }

// Only the transform is written; the Bullet body is not touched here. position() reads the
// transform as well, so it returns the new value at once.
void RigidBody::setPosition(const Vector3& p) {
    if (!checkFinite(p, "position")) return;
    transform().setPosition(p);
}

Quaternion RigidBody::rotation() const { return transform().rotation(); }

void RigidBody::setRotation(const Quaternion& q) {
    // A quaternion of almost no length has no direction to normalise, so it is refused together
    // with NaN and infinite parts.
    if (!(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) ||
        Quaternion::dot(q, q) < 1e-12f) {
        log::warning(where(*this) + " ignored a non-finite or zero rotation");
        return;
    }
    transform().setRotation(q.normalized());
}

void RigidBody::addForce(const Vector3& force, ForceMode mode) {
    if (!checkFinite(force, "force")) return;
    PhysicsSystem* s;
    btRigidBody* b = engineBody(s);
    // Forces do nothing to a kinematic body, and it is not woken either.
    if (!b || isKinematic_) return;
    const btVector3 f = engine::toBt(force);
    // Force and Acceleration build up until the next step, while Impulse and VelocityChange alter
    // the velocity at once. With a mass of 2 and an input of 10, Force gives 5 m/s2, Acceleration
    // 10 m/s2 (the mass cancels Bullet's division), Impulse 5 m/s and VelocityChange 10 m/s. The
    // last bypasses Bullet's apply functions, so it has to multiply by the linear factor itself.
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        case ForceMode::Acceleration: b->applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
    }
    b->activate(true);
}

void RigidBody::addRelativeForce(const Vector3& localForce, ForceMode mode) {
    // Checked before the rotation so that the warning shows the local vector the caller passed.
    if (!checkFinite(localForce, "force")) return;
    addForce(transform().rotation() * localForce, mode);
}

void RigidBody::addForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (!checkFinite(force, "force") || !checkFinite(worldPoint, "force position")) return;
    PhysicsSystem* s;
    btRigidBody* b = engineBody(s);
    if (!b || isKinematic_) return;
    const btVector3 f = engine::toBt(force);
    // The lever arm, along world axes. Bullet adds the torque rel x f, so a push through the
    // centre of mass causes no spin.
    const btVector3 rel = engine::toBt(worldPoint - worldCenterOfMass());
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->applyForce(f * mass_, rel); break;
        case ForceMode::Impulse: b->applyImpulse(f, rel); break;
        // Multiplying by the mass makes the linear change equal to the input whatever the mass is;
        // the spin still depends on the body's inertia.
        case ForceMode::VelocityChange: b->applyImpulse(f * mass_, rel); break;
    }
    b->activate(true);
}

void RigidBody::addTorque(const Vector3& torque, ForceMode mode) {
    if (!checkFinite(torque, "torque")) return;
    PhysicsSystem* s;
    btRigidBody* b = engineBody(s);
    if (!b || isKinematic_) return;
    const btVector3 t = engine::toBt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        // Bullet has no call for this, and a torque would be divided by the inertia. The sum waits
        // in the record until physicsStep() turns it into spin: (0, 4, 0) with a step of 0.02 s
        // adds 0.08 rad/s about y. Several calls before one step add up.
        case ForceMode::Acceleration: s->bodyRecord(*this).pendingAngularAccel += t; break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        // Set directly, as a torque impulse would be scaled by the inertia. The angular factor
        // keeps frozen axes still.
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

// False as well when there is no body to ask, so false does not prove that the body is moving.
bool RigidBody::isSleeping() const {
    PhysicsSystem* s;
    btRigidBody* b = engineBody(s);
    return b && !b->isActive();
}

void RigidBody::wakeUp() {
    PhysicsSystem* s;
    if (btRigidBody* b = engineBody(s)) b->activate(true);
}

// ---------------------------------------------------------------- colliders

Collider::~Collider() = default;

void Collider::onEnabled() {
    if (auto* s = systemOf(*this)) s->colliderActivated(*this);
}
void Collider::onDisabled() {
    if (auto* s = systemOf(*this)) s->colliderDeactivated(*this);
}
void Collider::onDestroyed() {
    if (auto* s = systemOf(*this)) s->colliderDestroyed(*this);
}
void Collider::onFieldEdited(std::string_view field) {
    auto* s = systemOf(*this);
    if (!s) return;
    // Switching the trigger flag has its own notice; an edit of another field, friction included,
    // is reported as a shape change.
    if (field == "IsTrigger")
        s->colliderFlagsChanged(*this);
    else
        s->colliderShapeChanged(*this);
}
void Collider::shapeChanged() {
    if (auto* s = systemOf(*this)) s->colliderShapeChanged(*this);
}

void Collider::setTrigger(bool trigger) {
    // Setting the same value again returns early and causes no work in the physics.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (auto* s = systemOf(*this)) s->colliderFlagsChanged(*this);
}

void Collider::setFriction(float f) {
    if (!finiteNonNegative(f)) {
        log::warning(where(*this) + " ignored friction " + std::to_string(f));
        return;
    }
    // There is no upper limit, so values above 1 are kept.
    friction_ = f;
    shapeChanged();
}

void Collider::setBounciness(float b) {
    if (!std::isfinite(b)) {
        log::warning(where(*this) + " ignored bounciness " + std::to_string(b));
        return;
    }
    // Finite values outside 0..1 are clamped rather than refused: 1.5 is stored as 1 and -0.2 as
    // 0.
    bounciness_ = math::clamp01(b);
    shapeChanged();
}

RigidBody* Collider::attachedRigidBody() const { return gameObject().getComponentInParent<RigidBody>(); }

void BoxCollider::setCenter(const Vector3& c) {
    if (!c.isFinite()) return log::warning(where(*this) + " ignored a non-finite centre");
    center_ = c;
    shapeChanged();
}
void BoxCollider::setSize(const Vector3& s) {
    // A zero extent is accepted here; only negative and non-finite ones are refused, and then the
    // old size stays.
    if (!s.isFinite() || s.x < 0 || s.y < 0 || s.z < 0) return log::warning(where(*this) + " ignored size " + text(s));
    size_ = s;
    shapeChanged();
}
void SphereCollider::setCenter(const Vector3& c) {
    if (!c.isFinite()) return log::warning(where(*this) + " ignored a non-finite centre");
    center_ = c;
    shapeChanged();
}
void SphereCollider::setRadius(float r) {
    if (!finiteNonNegative(r)) return log::warning(where(*this) + " ignored radius " + std::to_string(r));
    radius_ = r;
    shapeChanged();
}
void CapsuleCollider::setCenter(const Vector3& c) {
    if (!c.isFinite()) return log::warning(where(*this) + " ignored a non-finite centre");
    center_ = c;
    shapeChanged();
}
void CapsuleCollider::setRadius(float r) {
    if (!finiteNonNegative(r)) return log::warning(where(*this) + " ignored radius " + std::to_string(r));
    radius_ = r;
    shapeChanged();
}
void CapsuleCollider::setHeight(float h) {
    if (!finiteNonNegative(h)) return log::warning(where(*this) + " ignored height " + std::to_string(h));
    height_ = h;
    shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
    // An axis index outside 0..2 is moved to the nearest end without a warning: 5 becomes 2 and -1
    // becomes 0.
    direction_ = math::clamp(axis, 0, 2);
    shapeChanged();
}

// ---------------------------------------------------------------- 2D

namespace {
// The 2D side is reached through the same system as the 3D one, so both are present or absent
// together.
engine::Physics2D* physics2DOf(const Component& c) {
    PhysicsSystem* s = systemOf(c);
    return s ? &s->physics2D() : nullptr;
}
}  // namespace

RigidBody2D::RigidBody2D() = default;
RigidBody2D::~RigidBody2D() = default;

void RigidBody2D::onEnabled() {
    if (auto* p = physics2DOf(*this)) p->bodyActivated(*this);
}
void RigidBody2D::onDisabled() {
    if (auto* p = physics2DOf(*this)) p->bodyDeactivated(*this);
}
void RigidBody2D::onDestroyed() {
    if (auto* p = physics2DOf(*this)) p->bodyDestroyed(*this);
}
void RigidBody2D::onFieldEdited(std::string_view) {
    if (auto* p = physics2DOf(*this)) p->bodyChanged(*this);
}
void RigidBody2D::setBodyType(BodyType2D t) {
    bodyType_ = t;
    onFieldEdited("BodyType");
}
void RigidBody2D::setGravityScale(float s) {
    if (!std::isfinite(s)) return log::warning(where(*this) + " ignored a non-finite gravity scale");
    gravityScale_ = s;
    onFieldEdited("GravityScale");
}
void RigidBody2D::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    onFieldEdited("FreezeRotation");
}
// With physics present the answer comes from the 2D world; the stored field is only the fallback
// without it.
Vector2 RigidBody2D::velocity() const {
    auto* p = physics2DOf(*this);
    return p ? p->bodyVelocity(*this) : velocity_;
}
void RigidBody2D::setVelocity(const Vector2& v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y))
        return log::warning(where(*this) + " ignored a non-finite velocity");
    // Stored before it is passed on, so the value is kept even when there is no physics to receive
    // it.
    velocity_ = v;
    if (auto* p = physics2DOf(*this)) p->setBodyVelocity(*this, v);
}
Vector2 RigidBody2D::position() const {
    const Vector3 p = transform().position();
    return {p.x, p.y};
}

Collider2D::~Collider2D() = default;
void Collider2D::onEnabled() {
    if (auto* p = physics2DOf(*this)) p->colliderActivated(*this);
}
void Collider2D::onDisabled() {
    if (auto* p = physics2DOf(*this)) p->colliderDeactivated(*this);
}
void Collider2D::onDestroyed() {
    if (auto* p = physics2DOf(*this)) p->colliderDestroyed(*this);
}
// The 2D side has a single kind of collider notice, so the field name is not looked at.
void Collider2D::onFieldEdited(std::string_view) { shapeChanged(); }
void Collider2D::shapeChanged() {
    if (auto* p = physics2DOf(*this)) p->colliderChanged(*this);
}
// Unlike the 3D setter, this reports a change even when the value stays the same.
void Collider2D::setTrigger(bool trigger) {
    isTrigger_ = trigger;
    shapeChanged();
}
void Collider2D::setOffset(const Vector2& o) {
    if (!std::isfinite(o.x) || !std::isfinite(o.y)) return log::warning(where(*this) + " ignored a non-finite offset");
    offset_ = o;
    shapeChanged();
}
RigidBody2D* Collider2D::attachedRigidBody() const { return gameObject().getComponentInParent<RigidBody2D>(); }
void BoxCollider2D::setSize(const Vector2& s) {
    // Finiteness is tested separately because NaN < 0 is false, which would let NaN through.
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || s.x < 0 || s.y < 0)
        return log::warning(where(*this) + " ignored a negative or non-finite size");
    size_ = s;
    shapeChanged();
}
void CircleCollider2D::setRadius(float r) {
    if (!finiteNonNegative(r)) return log::warning(where(*this) + " ignored radius " + std::to_string(r));
    radius_ = r;
    shapeChanged();
}

// ---------------------------------------------------------------- registration

namespace {
// A new physics component needs an entry here. All eight carry the same editing flag, so bodies
// and their colliders become known together.
void registerPhysicsTypes(TypeRegistry& r) {
    // Known to the physics while a scene is edited too, so that editor queries see them (nothing is stepped
    // then).
    r.add<RigidBody>("RigidBody").runsWhileEditing();
    r.add<BoxCollider>("BoxCollider").runsWhileEditing();
    r.add<SphereCollider>("SphereCollider").runsWhileEditing();
    r.add<CapsuleCollider>("CapsuleCollider").runsWhileEditing();
    r.add<MeshCollider>("MeshCollider").runsWhileEditing();
    r.add<RigidBody2D>("RigidBody2D").runsWhileEditing();
    r.add<BoxCollider2D>("BoxCollider2D").runsWhileEditing();
    r.add<CircleCollider2D>("CircleCollider2D").runsWhileEditing();
}
}  // namespace
KB_REGISTER_TYPES(registerPhysicsTypes)

}  // namespace kb
