/*
 * Converts C++ values to and from Value trees through a FieldCodec specialisation picked at
 * compile time from the field's type. Vectors and described structs recurse into the codecs of
 * their parts, so one call at the top handles a whole tree. Reading hands down a FieldReader,
 * which tracks the current path for errors, loads assets and postpones references; writing hands
 * down a FieldWriter, which turns objects and assets back into ids and paths. Postponed references
 * are stored by address, so whatever is read into must stay in place until they are resolved.
 */
#pragma once
// How each field type is read from and written to a Value tree. Scene files, templates and the inspector all go
// through these codecs; references to other objects are resolved once every object of the file exists.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Value.h"

namespace kb {

class GameObject;
class Component;
class Template;
using TemplatePtr = std::shared_ptr<const Template>;

// A bad scene or template file: names the file, the place in it (a JSON path) and what was expected.
class SceneFileError : public std::runtime_error {
public:
    // The base class is initialised first, so the message is composed before the strings are moved
    // into the members. An empty path stands for the root and is shown as "$"; otherwise a message
    // looks like "car.json: at wheels[2].radius: ...".
    SceneFileError(std::string file, std::string path, std::string what)
        : std::runtime_error(file + ": at " + (path.empty() ? std::string("$") : path) + ": " + what),
          file_(std::move(file)),
          path_(std::move(path)),
          detail_(std::move(what)) {}
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    const std::string& detail() const { return detail_; }

private:
    std::string file_, path_, detail_;
};

// Asset types are loaded by path through the engine's asset cache ({"asset": PATH}).
template <class T>
struct IsAsset : std::false_type {};

// Optional names for enumerations in files: template <> struct EnumNames<E> { static constexpr const char* names[] =
// {...}; };
template <class E>
struct EnumNames {};
// The unspecialised EnumNames is empty, so naming its `names` member fails to substitute and this
// false version is chosen; a specialisation with names selects the true one below.
template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::names)>> : std::true_type {};

class FieldReader {
public:
    virtual ~FieldReader() = default;
    // Codecs count on this not returning: they go on to use the checked value without an else
    // branch.
    [[noreturn]] void fail(const std::string& what) const;
    void expect(const Value& v, Value::Kind kind) const;

    // Resolves {"ref": ID} (optionally with "component") after all objects exist. `apply` receives the object,
    // and the component of that type when one was named (fails when the object lacks it).
    virtual void resolveLater(const Value& ref, std::string wantedType,
                              std::function<void(GameObject*, Component*)> apply) = 0;
    // The result has lost its type; the asset codec casts it back unchecked, so an implementation
    // must return an object of exactly the type asked for.
    virtual std::shared_ptr<void> loadAsset(std::type_index type, const std::string& path) = 0;
    virtual TemplatePtr loadTemplate(const std::string& path) = 0;
    virtual const std::string& fileName() const = 0;

    const std::string& path() const { return path_; }
    // Extends the reader's path for the life of a scope and cuts it back to the saved length on
    // exit, also when an exception passes through. Scopes must therefore end in the reverse order
    // of their creation, as nested locals do. The key "wheels", then index 2, then the key
    // "radius" give "wheels[2].radius"; the first key gets no leading dot.
    struct PathScope {
        PathScope(FieldReader& r, const std::string& key) : r_(r), saved_(r.path_.size()) {
            r.path_ += r.path_.empty() ? key : "." + key;
        }
        PathScope(FieldReader& r, size_t index) : r_(r), saved_(r.path_.size()) {
            r.path_ += "[" + std::to_string(index) + "]";
        }
        ~PathScope() { r_.path_.resize(saved_); }
        FieldReader& r_;
        size_t saved_;
    };

protected:
    std::string path_;
};

class FieldWriter {
public:
    virtual ~FieldWriter() = default;
    virtual std::string idOf(const GameObject& object) = 0;
    virtual std::string assetPath(const std::shared_ptr<void>& asset) = 0;
    virtual std::string templatePath(const TemplatePtr& t) = 0;
};

// Component type name for references such as {"ref": "road", "component": "MeshFilter"}.
std::string componentTypeName(std::type_index type);

// Left undefined on purpose of selection: a field whose type matches no specialisation stops the
// build instead of failing at run time. The second parameter exists for the enable_if conditions
// below.
template <class T, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static void read(const Value& v, bool& out, FieldReader& r) {
        r.expect(v, Value::Kind::Bool);
        out = v.asBool();
    }
    static Value write(bool b, FieldWriter&) { return b; }
};

template <class N>
struct FieldCodec<N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>>> {
    static void read(const Value& v, N& out, FieldReader& r) {
        r.expect(v, Value::Kind::Number);
        const double d = v.asNumber();
        if constexpr (std::is_integral_v<N>) {
            // NaN differs from itself and so is refused here; infinity equals its own truncation
            // and gets through to the range check, which stops it. For an 8-bit unsigned field
            // that check takes 0 to 255, since 256 is 2^8 and the upper bound is exclusive.
            if (d != std::trunc(d)) r.fail("expected an integer, got " + std::to_string(d));
            // Both bounds are exact doubles (0 or -2^k, and 2^k), so no value outside N gets converted:
            // that would be undefined.
            if (!(d >= static_cast<double>(std::numeric_limits<N>::min()) &&
                  d < std::ldexp(1.0, std::numeric_limits<N>::digits)))
                r.fail("integer " + std::to_string(d) + " is out of range");
        } else {
            // A double such as 1e39 is finite but beyond a float's largest value, so it is refused
            // before the narrowing cast.
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<N>::max()))
                r.fail("number is not finite in single precision");
        }
        out = static_cast<N>(d);
    }
    static Value write(N n, FieldWriter&) { return static_cast<double>(n); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // Takes a name or a number. The position in `names` is the enumerator's value, so the list
    // must follow the enumerators from 0 without gaps: "OnArrival" is third in CollectSoundMode's
    // names and gives 2. For an enumeration without names, a string goes on to the numeric codec
    // like any other value.
    static void read(const Value& v, E& out, FieldReader& r) {
        if constexpr (HasEnumNames<E>::value) {
            if (v.isString()) {
                int i = 0;
                for (const char* n : EnumNames<E>::names) {
                    if (v.asString() == n) {
                        out = static_cast<E>(i);
                        return;
                    }
                    ++i;
                }
                r.fail("unknown value \"" + v.asString() + "\"");
            }
        }
        std::underlying_type_t<E> n{};
        FieldCodec<std::underlying_type_t<E>>::read(v, n, r);
        out = static_cast<E>(n);
    }
    static Value write(E e, FieldWriter&) {
        if constexpr (HasEnumNames<E>::value) {
            const int i = static_cast<int>(e);
            // A value outside the name list has no text to write, so it falls through to its
            // number, which read also accepts.
            if (i >= 0 && i < static_cast<int>(std::size(EnumNames<E>::names))) return EnumNames<E>::names[i];
        }
        return static_cast<int>(e);
    }
};

template <>
struct FieldCodec<std::string> {
    static void read(const Value& v, std::string& out, FieldReader& r) {
        r.expect(v, Value::Kind::String);
        out = v.asString();
    }
    static Value write(const std::string& s, FieldWriter&) { return s; }
};

// Fixed-size float tuples: vectors, quaternions, colours.
template <class T, int N>
struct FloatTupleCodec {
    static void read(const Value& v, T& out, FieldReader& r) {
        r.expect(v, Value::Kind::Array);
        if (v.size() != N) r.fail("expected an array of " + std::to_string(N) + " numbers");
        // Treats the object as a plain run of floats, so T must begin with its N floats, side by
        // side and in the order used in the file. Reordering the members of such a type would
        // change the meaning of existing files.
        float* f = reinterpret_cast<float*>(&out);
        for (int i = 0; i < N; ++i) {
            FieldReader::PathScope s(r, static_cast<size_t>(i));
            FieldCodec<float>::read(v.asArray()[static_cast<size_t>(i)], f[i], r);
        }
    }
    static Value write(const T& t, FieldWriter&) {
        const float* f = reinterpret_cast<const float*>(&t);
        Value::Array a;
        for (int i = 0; i < N; ++i) a.emplace_back(f[i]);
        return a;
    }
};
template <>
struct FieldCodec<Vector2> : FloatTupleCodec<Vector2, 2> {};
template <>
struct FieldCodec<Vector3> : FloatTupleCodec<Vector3, 3> {};
template <>
struct FieldCodec<Vector4> : FloatTupleCodec<Vector4, 4> {};
template <>
struct FieldCodec<Quaternion> : FloatTupleCodec<Quaternion, 4> {};
template <>
struct FieldCodec<Color> : FloatTupleCodec<Color, 4> {};

// Handles to scene objects and components: {"ref": ID} or {"ref": ID, "component": TYPE}; null for none.
template <class T>
struct FieldCodec<Handle<T>> {
    // Null clears the handle at once, while a reference leaves it untouched until the postponed
    // callback runs.
    static void read(const Value& v, Handle<T>& out, FieldReader& r) {
        if (v.isNull()) {
            out.reset();
            return;
        }
        r.expect(v, Value::Kind::Object);
        // The callback keeps this address, not a copy of the handle, so the handle must outlive
        // the read and must not move before references are resolved.
        Handle<T>* target = &out;
        if constexpr (std::is_same_v<T, GameObject>) {
            r.resolveLater(v, "", [target](GameObject* o, Component*) { *target = Handle<GameObject>(o); });
        } else {
            // The type name tells the reader which component to look up, and the cast then turns
            // the base pointer into T. Both T and Component must be complete types wherever this
            // is instantiated, as this header only declares Component.
            r.resolveLater(v, componentTypeName(typeid(T)),
                           [target](GameObject*, Component* c) { *target = Handle<T>(dynamic_cast<T*>(c)); });
        }
    }
    static Value write(const Handle<T>& h, FieldWriter& w);
};

// Assets by path: {"asset": PATH}; null for none.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<IsAsset<T>::value>> {
    static void read(const Value& v, std::shared_ptr<T>& out, FieldReader& r) {
        if (v.isNull()) {
            out.reset();
            return;
        }
        r.expect(v, Value::Kind::Object);
        const Value* p = v.find("asset");
        if (!p || !p->isString()) r.fail("expected {\"asset\": PATH}");
        // The requested type travels with the path because the cast back from void has no check of
        // its own.
        out = std::static_pointer_cast<T>(r.loadAsset(typeid(T), p->asString()));
    }
    static Value write(const std::shared_ptr<T>& a, FieldWriter& w) {
        // An empty pointer is written as null, which read turns back into an empty pointer.
        if (!a) return nullptr;
        Value o = Value::object();
        o.set("asset", w.assetPath(a));
        return o;
    }
};

template <>
struct FieldCodec<TemplatePtr> {
    static void read(const Value& v, TemplatePtr& out, FieldReader& r);
    static Value write(const TemplatePtr& t, FieldWriter& w);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const Value& v, std::vector<T>& out, FieldReader& r) {
        r.expect(v, Value::Kind::Array);
        // Sized first, so that references resolved later point at stable elements.
        out.clear();
        // Since the old elements are gone, each new one starts from its type's defaults: a
        // DriveWheel whose entry leaves out "radius" gets 0.34, not the radius of the wheel that
        // was there before. Resizing the vector again before references are resolved would leave
        // their callbacks with dangling addresses.
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            FieldReader::PathScope s(r, i);
            FieldCodec<T>::read(v.asArray()[i], out[i], r);
        }
    }
    static Value write(const std::vector<T>& vec, FieldWriter& w) {
        Value::Array a;
        for (const T& t : vec) a.push_back(FieldCodec<T>::write(t, w));
        return a;
    }
};

// Plain data classes with `static void describeFields(FieldList<T>&)`.
template <class S>
class FieldList {
public:
    // Stores a reader and a writer that remember the member pointer, which hides the field's type
    // F so that fields of different types fit in one list. The reader opens the path scope itself,
    // so callers must not add the field's name again. Returning the list allows chained calls.
    template <class F>
    FieldList& field(std::string name, F S::*member) {
        entries_.push_back({name,
                            [member, name](S& s, const Value& v, FieldReader& r) {
                                FieldReader::PathScope scope(r, name);
                                FieldCodec<F>::read(v, s.*member, r);
                            },
                            [member](const S& s, FieldWriter& w) { return FieldCodec<F>::write(s.*member, w); }});
        return *this;
    }
    struct Entry {
        std::string name;
        std::function<void(S&, const Value&, FieldReader&)> read;
        std::function<Value(const S&, FieldWriter&)> write;
    };
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// True when S has a static describeFields that accepts a FieldList of S. This alone selects the
// struct codecs below, so adding that function is enough to make a class readable and writable.
template <class S, class = void>
struct HasDescribeFields : std::false_type {};
template <class S>
struct HasDescribeFields<S, std::void_t<decltype(S::describeFields(std::declval<FieldList<S>&>()))>> : std::true_type {
};

template <class S>
const FieldList<S>& fieldListOf() {
    // Built once per type, on first use, and shared by later reads and writes; describeFields must
    // therefore give a list that does not depend on changing state.
    static const FieldList<S> list = [] {
        FieldList<S> l;
        S::describeFields(l);
        return l;
    }();
    return list;
}

template <class S>
struct FieldCodec<S, std::enable_if_t<HasDescribeFields<S>::value>> {
    // Walks the members present in the file rather than the field list, so a field the file leaves
    // out keeps the value `out` already had.
    static void read(const Value& v, S& out, FieldReader& r) {
        r.expect(v, Value::Kind::Object);
        const auto& list = fieldListOf<S>();
        for (const auto& [key, value] : v.members()) {
            bool known = false;
            for (const auto& e : list.entries())
                if (e.name == key) {
                    e.read(out, value, r);
                    known = true;
                    break;
                }
            if (!known) {
                // A matched entry adds its own name to the path, but here none matched, so the key
                // is added by hand to make the error point at the unknown member.
                FieldReader::PathScope s(r, key);
                r.fail("unknown field \"" + key + "\"");
            }
        }
    }
    static Value write(const S& s, FieldWriter& w) {
        Value o = Value::object();
        // Writes the whole list in the order of registration, including fields that still hold
        // their defaults.
        for (const auto& e : fieldListOf<S>().entries()) o.set(e.name, e.write(s, w));
        return o;
    }
};

// Nullable plain data (a container that may be none): null or an object.
template <class S>
struct FieldCodec<std::shared_ptr<S>, std::enable_if_t<HasDescribeFields<S>::value>> {
    // Shares its shape with the asset codec, so a type must not both be marked IsAsset and have
    // describeFields: the two specialisations would be ambiguous.
    static void read(const Value& v, std::shared_ptr<S>& out, FieldReader& r) {
        if (v.isNull()) {
            out.reset();
            return;
        }
        // An existing object is filled in place: its unmentioned fields survive, and other holders
        // of the same pointer see the change.
        if (!out) out = std::make_shared<S>();
        FieldCodec<S>::read(v, *out, r);
    }
    static Value write(const std::shared_ptr<S>& s, FieldWriter& w) {
        return s ? FieldCodec<S>::write(*s, w) : Value(nullptr);
    }
};

}  // namespace kb
