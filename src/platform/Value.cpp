/*
 * Lookup and editing for the value tree. Object members lie in a vector in file order, so find and
 * set scan it key by key.
 */
#include "platform/Value.h"

namespace kb {

const char* Value::kindName(Kind k) {
    switch (k) {
        case Kind::Null: return "null";
        case Kind::Bool: return "a boolean";
        case Kind::Number: return "a number";
        case Kind::String: return "a string";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "?";
}

const Value* Value::find(std::string_view key) const {
    if (!isObject()) return nullptr;
    for (const auto& [k, v] : members())
        if (k == key) return &v;
    return nullptr;
}

void Value::set(std::string key, Value v) {
    // Throws std::bad_variant_access unless this is an object. Copies of a Value share these
    // members, so the change shows in them too.
    auto& m = *std::get<std::shared_ptr<Members>>(data_);
    for (auto& [k, existing] : m)
        if (k == key) {
            // Replacing in place keeps the member's position.
            existing = std::move(v);
            return;
        }
    m.emplace_back(std::move(key), std::move(v));
}

size_t Value::size() const {
    if (isArray()) return asArray().size();
    if (isObject()) return members().size();
    return 0;
}

}  // namespace kb
