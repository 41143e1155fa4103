/*
 * Answers who takes part in a contact. A trigger riding on a body appears to the other side as
 * that body's object, yet the trigger's own object hears of the contact first and the body's
 * object second.
 */
#include "engine/physics/PhysicsRecords.h"

#include "platform/GameObject.h"

namespace kb::engine {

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
        // When collider and body share one object there is no second receiver, so it does not hear
        // of the contact twice.
        return b != own ? b : nullptr;
    }
    return nullptr;
}

}  // namespace kb::engine
