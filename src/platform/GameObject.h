/*
 * Stores the state of one scene object and finds its components by C++ type. The addComponent
 * template builds a component and passes it, with its registered type, to attach as a unique_ptr.
 * The typed lookups walk components_ in order and skip entries that are not alive; the parent and
 * children searches repeat that lookup on other objects, reached through the Transform links. The
 * codec at the end turns a handle into a small reference value.
 */
#pragma once
// A scene object: name, tag, layer, active flag, a transform and its components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Transform.h"

namespace kb {

class World;
class ComponentType;

class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);  // 0..31
    // The id the object had in its scene file (or one made up for objects created at run time).
    const std::string& id() const { return id_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Components.
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    Component& addComponent(std::string_view typeName);  // a registered type by name
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInParent() const;  // this object or the nearest ancestor
    template <class T>
    T* getComponentInChildren() const;  // this object or any descendant, depth first
    template <class T>
    std::vector<T*> getComponents() const;
    Component* getComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // True while the object is being removed (its hooks are running).
    bool isBeingDestroyed() const { return destroying_; }

private:
    friend class World;
    friend class Component;
    friend class SceneBuilder;
    friend class Transform;
    void worldRootChanged(bool wasRoot, bool isRoot);
    void hierarchyChanged(bool wasActiveInHierarchy);
    void setRootIndex(int index);
    Component& attach(std::unique_ptr<Component> c, const ComponentType& type, bool fireHooks);
    void propagateActive(bool becameActive);
    void activateComponents(bool becameActive);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string id_;
    int layer_ = 0;
    bool active_ = true;
    bool destroying_ = false;
    bool staged_ = false;  // built by a loader, not yet part of the world
    size_t worldIndex_ = static_cast<size_t>(-1);
    bool keptAlive_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace kb

#include "platform/TypeRegistry.h"

namespace kb {

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    // Taken before the move, which leaves c empty. The component stays at the same heap address,
    // so the reference does not depend on where the unique_ptr ends up.
    T& ref = *c;
    attach(std::move(c), ComponentType::of<T>(), true);
    return ref;
}

template <class T>
T* GameObject::getComponent() const {
    // The dynamic_cast also accepts classes derived from T, so asking for a base type returns the
    // earliest live match in the vector.
    for (const auto& c : components_)
        if (c->isAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::getComponentInParent() const {
    // Starts at this object's own transform, so a component here wins over one on an ancestor.
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren() const {
    // Finishes one child's whole subtree before the next sibling: with children B and D, where B
    // has a child C, a match in both C and D returns the one in C.
    if (T* c = getComponent<T>()) return c;
    for (Transform* child : transform_.children())
        if (T* c = child->gameObject().getComponentInChildren<T>()) return c;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    // The pointers own nothing and hold only while the components exist; no match gives an empty
    // vector.
    std::vector<T*> out;
    for (const auto& c : components_)
        if (c->isAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

}  // namespace kb

namespace kb {
template <class T>
Value FieldCodec<Handle<T>>::write(const Handle<T>& h, FieldWriter& w) {
    if (!h) return nullptr;
    Value o = Value::object();
    // The branch not chosen is discarded at compile time, so GameObject needs no gameObject()
    // member. A component is written as its object's id plus its own type name.
    if constexpr (std::is_same_v<T, GameObject>) {
        o.set("ref", w.idOf(*h));
    } else {
        o.set("ref", w.idOf(h->gameObject()));
        o.set("component", std::string(h->typeName()));
    }
    return o;
}
}  // namespace kb
