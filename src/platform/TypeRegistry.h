/*
 * Turns C++ component classes into runtime descriptions that can be found by name or by C++ type.
 * TypeRegistry::add prepares an entry, lets the class describe itself, then returns a TypeBuilder
 * so that the caller can chain further fields and methods. Each of those becomes a closure that
 * casts a Component& to the concrete class without a check, so an entry's closures may only be
 * given components of that class. ComponentType::of gives typed code the same entry and makes a
 * bare one when none exists.
 */
#pragma once
// Every component type registers its fields (name, type, default) and its methods callable by name. One table
// serves scene files, templates, the inspector, delayed calls by name and button bindings.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Value.h"

namespace kb {

struct FieldInfo {
    std::string name;
    bool hidden = false;  // stored, not shown in the inspector
    std::function<void(Component&, const Value&, FieldReader&)> read;
    std::function<Value(const Component&, FieldWriter&)> write;
};

struct MethodInfo {
    enum class Arg { None, Int, Float, Bool, Text };
    std::string name;
    Arg arg = Arg::None;
    std::function<void(Component&, const Value&)> call;
};

class ComponentType {
public:
    std::string name;
    // std::type_index has no default constructor, so void stands in until a real type is set.
    std::type_index cppType = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // none for abstract or unregistered types
    // Bit mask built by hookMaskOf from the hooks the class overrides.
    unsigned hooks = 0;
    bool runsWhileEditing = false;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;

    // The registered type of T (registered on first use under its C++ name if nobody registered it).
    template <class T>
    static const ComponentType& of();
};

// Method arguments from files and buttons: numbers out of range are clamped, anything else reads as 0.
inline int intArgument(const Value& v) {
    // The kind is tested first because asNumber throws on a value that is not a number. NaN and
    // infinity also give 0.
    if (!v.isNumber() || !std::isfinite(v.asNumber())) return 0;
    const double d = v.asNumber();
    // The limits are compared as doubles before the cast, since casting an out-of-range double to
    // int is undefined. 3e9 becomes 2147483647, while 2.9 is cut to 2 and -2.9 to -2.
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(d);
}
inline float floatArgument(const Value& v) {
    if (!v.isNumber() || !std::isfinite(v.asNumber())) return 0.0f;
    // Clamping happens in double before narrowing, so 1e300 becomes the largest finite float.
    const double limit = static_cast<double>(std::numeric_limits<float>::max());
    return static_cast<float>(std::fmax(-limit, std::fmin(limit, v.asNumber())));
}

// Finds overridden hooks at compile time. The address of a hook that C merely inherits from
// Component has type void (Component::*)(), while one redeclared in C or in a class between them
// has that class in its type, so the types differ and the bit is set. A hook must be accessible
// here and not overloaded, or its address cannot be taken.
template <class C>
constexpr unsigned hookMaskOf() {
    unsigned m = 0;
    using Base = void (Component::*)();
    if constexpr (!std::is_same_v<decltype(&C::onFirstFrame), Base>) m |= HookFirstFrame;
    if constexpr (!std::is_same_v<decltype(&C::onFrame), Base>) m |= HookFrame;
    if constexpr (!std::is_same_v<decltype(&C::onLateFrame), Base>) m |= HookLateFrame;
    if constexpr (!std::is_same_v<decltype(&C::onPhysicsStep), Base>) m |= HookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&C::onBeforeCull), Base>) m |= HookBeforeCull;
    if constexpr (!std::is_same_v<decltype(&C::onBeforeRender), Base>) m |= HookBeforeRender;
    if constexpr (!std::is_same_v<decltype(&C::onInterfacePass), Base>) m |= HookInterfacePass;
    if constexpr (!std::is_same_v<decltype(&C::onGuidePass), Base>) m |= HookGuidePass;
    // Types whose first-frame step is the base one still need to be marked started.
    return m | HookFirstFrame;
}

// Describes one component type: t.field("Loop", &SplineFormer::Loop).method("InvalidateMesh",
// &SplineFormer::InvalidateMesh)
template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& t) : type_(t) {}

    template <class F>
    TypeBuilder& field(std::string name, F C::*member, bool hidden = false) {
        FieldInfo f;
        f.name = name;
        f.hidden = hidden;
        // The name is copied into the closure because it is needed at each read, long after this
        // call has returned.
        f.read = [member, name](Component& c, const Value& v, FieldReader& r) {
            FieldReader::PathScope scope(r, name);
            FieldCodec<F>::read(v, static_cast<C&>(c).*member, r);
        };
        f.write = [member](const Component& c, FieldWriter& w) {
            return FieldCodec<F>::write(static_cast<const C&>(c).*member, w);
        };
        type_.fields.push_back(std::move(f));
        return *this;
    }
    TypeBuilder& hiddenField(std::string name, auto C::*member) { return field(std::move(name), member, true); }

    // The signature of the method pointer picks the overload, which fixes both the Arg tag and the
    // conversion of the Value. An overloaded C++ method needs a cast to say which one is meant.
    TypeBuilder& method(std::string name, void (C::*fn)()) {
        return addMethod(std::move(name), MethodInfo::Arg::None,
                         [fn](Component& c, const Value&) { (static_cast<C&>(c).*fn)(); });
    }
    TypeBuilder& method(std::string name, void (C::*fn)(int)) {
        return addMethod(std::move(name), MethodInfo::Arg::Int,
                         [fn](Component& c, const Value& v) { (static_cast<C&>(c).*fn)(intArgument(v)); });
    }
    TypeBuilder& method(std::string name, void (C::*fn)(float)) {
        return addMethod(std::move(name), MethodInfo::Arg::Float,
                         [fn](Component& c, const Value& v) { (static_cast<C&>(c).*fn)(floatArgument(v)); });
    }
    // A number counts as true when it is not zero, so 0.5 gives true. Other kinds give false, even
    // the text "true".
    TypeBuilder& method(std::string name, void (C::*fn)(bool)) {
        return addMethod(std::move(name), MethodInfo::Arg::Bool, [fn](Component& c, const Value& v) {
            (static_cast<C&>(c).*fn)(v.isBool() ? v.asBool() : (v.isNumber() && v.asNumber() != 0));
        });
    }
    // Only text is passed on: the number 5 arrives as an empty string, not as "5".
    TypeBuilder& method(std::string name, void (C::*fn)(std::string)) {
        return addMethod(std::move(name), MethodInfo::Arg::Text, [fn](Component& c, const Value& v) {
            (static_cast<C&>(c).*fn)(v.isString() ? v.asString() : std::string());
        });
    }
    // A routine started by name (delayed calls and buttons can start it like any method).
    TypeBuilder& routine(std::string name, Routine (C::*fn)()) {
        // Calling fn only makes the Routine; startRoutine then hands it to the component that was
        // called.
        return addMethod(std::move(name), MethodInfo::Arg::None,
                         [fn](Component& c, const Value&) { c.startRoutine((static_cast<C&>(c).*fn)()); });
    }
    TypeBuilder& routine(std::string name, Routine (C::*fn)(float)) {
        return addMethod(std::move(name), MethodInfo::Arg::Float, [fn](Component& c, const Value& v) {
            c.startRoutine((static_cast<C&>(c).*fn)(floatArgument(v)));
        });
    }
    TypeBuilder& runsWhileEditing(bool on = true) {
        type_.runsWhileEditing = on;
        return *this;
    }

private:
    TypeBuilder& addMethod(std::string name, MethodInfo::Arg arg, std::function<void(Component&, const Value&)> fn) {
        type_.methods.push_back(MethodInfo{std::move(name), arg, std::move(fn)});
        return *this;
    }
    ComponentType& type_;
};

class TypeRegistry {
public:
    static TypeRegistry& global();

    // Registers C under `name`; C::describe(TypeBuilder<C>&) adds its fields and methods when it has one.
    template <class C>
    TypeBuilder<C> add(std::string name);

    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(std::type_index type) const;
    std::vector<const ComponentType*> all() const;

    ComponentType& entryFor(std::type_index type);  // creates an empty entry

private:
    // Owns the entries. Each is allocated separately, so the pointers in both maps, in builders
    // and in the cache of ComponentType::of stay valid when this vector grows.
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::unordered_map<std::string, ComponentType*> byName_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
    friend class ComponentType;
};

template <class C, class = void>
struct HasDescribe : std::false_type {};
// Chosen only when C::describe can be called with a TypeBuilder<C>&. A describe inherited from a
// base that takes the base's own builder type does not match.
template <class C>
struct HasDescribe<C, std::void_t<decltype(C::describe(std::declval<TypeBuilder<C>&>()))>> : std::true_type {};

template <class C>
TypeBuilder<C> TypeRegistry::add(std::string name) {
    ComponentType& t = entryFor(typeid(C));
    // The entry may already carry a name, and its old key must go before the name is overwritten.
    // Adding a class as "A" and later as "B" leaves only "B" pointing to it.
    if (!t.name.empty()) byName_.erase(t.name);
    t.name = std::move(name);
    t.hooks = hookMaskOf<C>();
    // Registering again replaces the old lists instead of appending to them.
    t.fields.clear();
    t.methods.clear();
    // make_unique<C> would not compile for an abstract class or one without a default constructor,
    // so create is not set for those.
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
        t.create = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
    // If two classes use the same name, the later one wins the lookup by name.
    byName_[t.name] = &t;
    TypeBuilder<C> builder(t);
    // Runs before the builder is returned, so the caller's chained calls are appended after the
    // class's own.
    if constexpr (HasDescribe<C>::value) C::describe(builder);
    return builder;
}

template <class T>
const ComponentType& ComponentType::of() {
    // The lookup runs once per T; later calls reuse the pointer.
    static const ComponentType* cached = [] {
        TypeRegistry& r = TypeRegistry::global();
        if (const ComponentType* t = r.find(typeid(T))) return t;
        ComponentType& t = r.entryFor(typeid(T));
        // This name is not entered in byName_, so such a type is reachable by C++ type but not by
        // name. It has no fields or methods, yet its hooks are still worked out below.
        t.name = typeid(T).name();
        t.hooks = hookMaskOf<T>();
        return static_cast<const ComponentType*>(&t);
    }();
    return *cached;
}

}  // namespace kb

// Runs a registration function when the library loads: KB_REGISTER_TYPES(registerSplineTypes) after
// `static void registerSplineTypes(kb::TypeRegistry& r) { r.add<SplineFormer>("SplineFormer"); }`.
#define KB_REGISTER_TYPES(fn)                                                \
    namespace {                                                              \
    const bool kbRegistered_##fn = (fn(::kb::TypeRegistry::global()), true); \
    }
