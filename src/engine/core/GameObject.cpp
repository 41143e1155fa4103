#include "platform/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/World.h"

namespace kb {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Children and parent links are undone by the world before an object is freed; components go with it.
    components_.clear();
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().active_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active_ == active) return;
    // Taken before the flag changes. Switching on an object below an inactive parent gives false
    // both times, so nothing is propagated.
    const bool wasActive = activeInHierarchy();
    active_ = active;
    hierarchyChanged(wasActive);
}

void GameObject::hierarchyChanged(bool wasActiveInHierarchy) {
    const bool now = activeInHierarchy();
    if (now != wasActiveInHierarchy && !staged_) propagateActive(now);
}

// Depth first with a stack of its own (a chain made in code may be deeper than recursion allows); each object's
// children are taken after its hooks ran, as hooks may reparent.
void GameObject::propagateActive(bool becameActive) {
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject& g = *stack.back();
        stack.pop_back();
        // Below the object that changed, only objects whose own flag is on follow the change.
        if ((&g != this && !g.active_) || g.destroying_) continue;
        g.activateComponents(becameActive);
        const auto& children = g.transform_.children();
        for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back(&(*c)->gameObject());
    }
}

void GameObject::activateComponents(bool becameActive) {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->isAlive()) continue;
        if (becameActive) {
            world_->activate(*c);
        } else {
            world_->deactivate(*c);
            world_->stopRoutines(*c);  // routines end with their object's activity
        }
    }
}

void GameObject::worldRootChanged(bool wasRoot, bool isRoot) {
    if (staged_ || wasRoot == isRoot) return;
    auto& roots = world_->roots_;
    if (wasRoot) roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
    if (isRoot) roots.push_back(this);
}

void GameObject::setRootIndex(int index) {
    auto& roots = world_->roots_;
    auto it = std::find(roots.begin(), roots.end(), this);
    if (it == roots.end()) return;
    roots.erase(it);
    // Clamped after the erase: with three roots, index 9 becomes 2, which is the end.
    index = std::clamp(index, 0, static_cast<int>(roots.size()));
    roots.insert(roots.begin() + index, this);
}

Component& GameObject::attach(std::unique_ptr<Component> c, const ComponentType& type, bool fireHooks) {
    if (destroying_ || !isAlive())
        throw std::logic_error("cannot add a component to destroyed object \"" + name_ + "\"");
    c->owner_ = this;
    c->type_ = &type;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (!staged_) {
        world_->componentAttached(ref);
        if (fireHooks) world_->activate(ref);
    }
    return ref;
}

Component& GameObject::addComponent(std::string_view typeName) {
    const ComponentType* type = TypeRegistry::global().find(typeName);
    if (!type || !type->create) throw std::invalid_argument("unknown component type \"" + std::string(typeName) + "\"");
    return attach(type->create(), *type, true);
}

Component* GameObject::getComponent(std::string_view typeName) const {
    for (const auto& c : components_)
        if (c->isAlive() && c->typeName() == typeName) return c.get();
    return nullptr;
}

}  // namespace kb
