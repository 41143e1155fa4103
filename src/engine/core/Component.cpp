/*
 * These methods hand a component's requests on to the world, reached through its owner. Timed
 * calls, routines and activation are kept there, with the component passed along as the key, so
 * nothing here stores them. Owner and type are set by GameObject::attach, and the world is only
 * reachable after that.
 */
#include "platform/Component.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace kb {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : std::string_view(); }

// Needs the component's own flag and the active flag of its object and of each ancestor.
bool Component::isActiveAndEnabled() const { return enabled_ && isAlive() && owner_ && owner_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // While the object is staged only the flag is stored, so no hook runs on a half-built scene.
    if (!owner_ || owner_->staged_) return;
    if (enabled)
        world().activate(*this);
    else
        world().deactivate(*this);
}

void Component::invoke(std::string_view method, float delaySeconds) { invoke(method, delaySeconds, Value()); }

void Component::invoke(std::string_view method, float delaySeconds, Value argument) {
    // The name is copied because the caller's view may be gone when the delay ends. The interval
    // -1 sets this apart from invokeRepeating, which passes a real one.
    world().schedule(*this, std::string(method), delaySeconds, -1.0f, std::move(argument));
}

void Component::invokeRepeating(std::string_view method, float delaySeconds, float intervalSeconds) {
    world().schedule(*this, std::string(method), delaySeconds, intervalSeconds, Value());
}

void Component::cancelInvoke() { world().cancelCalls(*this, {}); }
void Component::cancelInvoke(std::string_view method) { world().cancelCalls(*this, method); }
bool Component::isInvoking(std::string_view method) const { return world().hasCalls(*this, method); }

void Component::startRoutine(Routine routine) { world().startRoutine(*this, std::move(routine)); }
void Component::stopAllRoutines() { world().stopRoutines(*this); }

void Component::call(std::string_view method, const Value& argument) {
    const MethodInfo* m = type_ ? type_->method(method) : nullptr;
    if (!m) {
        log::error("\"" + owner_->name() + "\": component " + std::string(typeName()) + " has no method \"" +
                   std::string(method) + "\"");
        return;
    }
    m->call(*this, argument);
}

}  // namespace kb
