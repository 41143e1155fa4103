// The 2D body and collider components (platform/Physics2D.h), talking to the world's Box2D side
// (Physics2DWorld).
#include "platform/Physics2D.h"

#include <cmath>

#include "engine/physics/ComponentChecks.h"
#include "engine/physics/Physics2DWorld.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace kb {

using engine::finiteNonNegative;
using engine::where;

namespace {
// Null when the component's world has no physics system. The callers below test for it, so that
// components still hold their settings in such a world.
engine::Physics2DWorld* physics2DOf(const Component& c) {
    engine::PhysicsSystem* s = engine::PhysicsSystem::of(c.world());
    return s ? &s->physics2D() : nullptr;
}
}  // namespace

RigidBody2D::RigidBody2D() = default;
RigidBody2D::~RigidBody2D() = default;

// Only marks the record active; the Box2D body itself is made by the next sync.
void RigidBody2D::onEnabled() {
    if (auto* p = physics2DOf(*this)) p->bodyActivated(*this);
}
// Removes the Box2D body but keeps the record, so enabling again continues with the same serial
// and the last velocity.
void RigidBody2D::onDisabled() {
    if (auto* p = physics2DOf(*this)) p->bodyDeactivated(*this);
}
void RigidBody2D::onDestroyed() {
    if (auto* p = physics2DOf(*this)) p->bodyDestroyed(*this);
}
// Ignores which field changed: the whole body setup is marked dirty and applied again at the next
// sync. The setters below go through here too.
void RigidBody2D::onFieldEdited(std::string_view) {
    if (auto* p = physics2DOf(*this)) p->bodyChanged(*this);
}
void RigidBody2D::setBodyType(BodyType2D t) {
    bodyType_ = t;
    onFieldEdited("BodyType");
}
void RigidBody2D::setGravityScale(float s) {
    // A rejected value leaves the previous one in place; the other checked setters do the same.
    if (!std::isfinite(s)) return log::warning(where(*this) + " ignored a non-finite gravity scale");
    gravityScale_ = s;
    onFieldEdited("GravityScale");
}
void RigidBody2D::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    onFieldEdited("FreezeRotation");
}
// The simulated velocity wins while a body exists; velocity_ is only the stored value used without
// one.
Vector2 RigidBody2D::velocity() const {
    auto* p = physics2DOf(*this);
    return p ? p->bodyVelocity(*this) : velocity_;
}
void RigidBody2D::setVelocity(const Vector2& v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y))
        return log::warning(where(*this) + " ignored a non-finite velocity");
    // Stored as well as passed on, because a body created later starts from velocity_.
    velocity_ = v;
    if (auto* p = physics2DOf(*this)) p->setBodyVelocity(*this, v);
}
// Read from the transform, so it shows the pose last written back or set by game code.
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
void Collider2D::onFieldEdited(std::string_view) { shapeChanged(); }
// Marks the fixture for rebuilding at the next sync, so several edits between two syncs cost one
// rebuild.
void Collider2D::shapeChanged() {
    if (auto* p = physics2DOf(*this)) p->colliderChanged(*this);
}
void Collider2D::setTrigger(bool trigger) {
    isTrigger_ = trigger;
    shapeChanged();
}
void Collider2D::setOffset(const Vector2& o) {
    if (!std::isfinite(o.x) || !std::isfinite(o.y)) return log::warning(where(*this) + " ignored a non-finite offset");
    offset_ = o;
    shapeChanged();
}
// Searches at each call and does not read the owner in the collider's record, which is only
// refreshed by a sync.
RigidBody2D* Collider2D::attachedRigidBody() const { return gameObject().getComponentInParent<RigidBody2D>(); }
void BoxCollider2D::setSize(const Vector2& s) {
    // Zero is accepted here; buildFixture raises the resulting half extents to a small minimum.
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

}  // namespace kb
