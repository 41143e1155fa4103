/*
 * Keeps one process-wide table of component types, found by C++ type or by name. entryFor makes an
 * entry on first request, and the find methods only look, giving null for an unknown type.
 */
#include "platform/TypeRegistry.h"

#include <algorithm>

#include "platform/GameObject.h"

namespace kb {

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry r;
    return r;
}

ComponentType& TypeRegistry::entryFor(std::type_index type) {
    auto it = byType_.find(type);
    if (it != byType_.end()) return *it->second;
    // Each entry is allocated on its own, so references and the pointers in the index stay valid
    // while the list grows.
    types_.push_back(std::make_unique<ComponentType>());
    ComponentType& t = *types_.back();
    t.cppType = type;
    byType_[type] = &t;
    return t;
}

const ComponentType* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> TypeRegistry::all() const {
    std::vector<const ComponentType*> out;
    // Entries without a create function are left out.
    for (const auto& t : types_)
        if (t->create) out.push_back(t.get());
    // Sorted by name, so the result does not depend on registration order.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

const FieldInfo* ComponentType::field(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ComponentType::method(std::string_view n) const {
    for (const MethodInfo& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

}  // namespace kb
