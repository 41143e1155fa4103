// The collider components (platform/Collider.h), talking to the world's PhysicsSystem.
#include "platform/Collider.h"

#include <cmath>

#include "engine/physics/ComponentChecks.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/RigidBody.h"
#include "platform/TypeRegistry.h"

namespace kb {

using engine::finiteNonNegative;
using engine::text;
using engine::where;

namespace {
// Gives null when the world has no physics system. The callers here then do nothing more, so a
// collider's values can be set without one.
engine::PhysicsSystem* systemOf(const Component& c) { return engine::PhysicsSystem::of(c.world()); }
}  // namespace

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
    // Only the trigger flag takes the flags path; every other field name is treated as a change of
    // shape.
    if (field == "IsTrigger")
        s->colliderFlagsChanged(*this);
    else
        s->colliderShapeChanged(*this);
}
void Collider::shapeChanged() {
    if (auto* s = systemOf(*this)) s->colliderShapeChanged(*this);
}

void Collider::setTrigger(bool trigger) {
    // Setting the same value again does not reach the system.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (auto* s = systemOf(*this)) s->colliderFlagsChanged(*this);
}

void Collider::setFriction(float f) {
    // A negative, infinite or NaN value is logged and the old friction stays.
    if (!finiteNonNegative(f)) {
        log::warning(where(*this) + " ignored friction " + std::to_string(f));
        return;
    }
    friction_ = f;
    // Friction and bounciness are reported the same way as a change of geometry, which matches
    // what onFieldEdited() does for them.
    shapeChanged();
}

void Collider::setBounciness(float b) {
    // Only non-finite values are refused; finite ones outside the range are clamped without a log
    // line, so 1.7 is stored as 1 and -0.2 as 0.
    if (!std::isfinite(b)) {
        log::warning(where(*this) + " ignored bounciness " + std::to_string(b));
        return;
    }
    bounciness_ = math::clamp01(b);
    shapeChanged();
}

// Looked up on every call and not stored, so the answer follows a change of parent.
RigidBody* Collider::attachedRigidBody() const { return gameObject().getComponentInParent<RigidBody>(); }

void BoxCollider::setCenter(const Vector3& c) {
    // Logs and leaves in one statement: the centre stays as it was and the system is not told. The
    // setters below refuse values in the same way.
    if (!c.isFinite()) return log::warning(where(*this) + " ignored a non-finite centre");
    center_ = c;
    shapeChanged();
}
void BoxCollider::setSize(const Vector3& s) {
    // One bad component refuses the whole vector, so a size is never applied in part. Zero is
    // accepted.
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
    // The height is checked only by itself and not against the radius, so the two can be set in
    // either order.
    if (!finiteNonNegative(h)) return log::warning(where(*this) + " ignored height " + std::to_string(h));
    height_ = h;
    shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
    // An axis out of range is clamped without a log line: 5 becomes 2 and -1 becomes 0.
    direction_ = math::clamp(axis, 0, 2);
    shapeChanged();
}

}  // namespace kb
