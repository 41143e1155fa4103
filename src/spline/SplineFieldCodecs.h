#pragma once
// Field codecs for the toolkit's data: arrays that may be none (null in a file) and mesh bounds.
#include <memory>
#include <vector>

#include "platform/FieldCodec.h"
#include "platform/Math.h"

namespace kb {

// An array or none: null in a file is none, an array is read element by element.
template <class T>
struct FieldCodec<std::shared_ptr<std::vector<T>>> {
    static void read(const Value& v, std::shared_ptr<std::vector<T>>& out, FieldReader& r) {
        if (v.isNull()) {
            out.reset();
            return;
        }
        // A fresh vector, so references resolved after the file is read point at elements that stay put.
        auto fresh = std::make_shared<std::vector<T>>();
        FieldCodec<std::vector<T>>::read(v, *fresh, r);
        out = std::move(fresh);
    }
    static Value write(const std::shared_ptr<std::vector<T>>& a, FieldWriter& w) {
        return a ? FieldCodec<std::vector<T>>::write(*a, w) : Value(nullptr);
    }
};

// {"center": [x, y, z], "extents": [x, y, z]}
template <>
struct FieldCodec<Bounds> {
    static void read(const Value& v, Bounds& out, FieldReader& r) {
        r.expect(v, Value::Kind::Object);
        for (const auto& [key, value] : v.members()) {
            FieldReader::PathScope s(r, key);
            if (key == "center")
                FieldCodec<Vector3>::read(value, out.center, r);
            else if (key == "extents")
                FieldCodec<Vector3>::read(value, out.extents, r);
            else
                r.fail("unknown field \"" + key + "\" (expected \"center\" or \"extents\")");
        }
    }
    static Value write(const Bounds& b, FieldWriter& w) {
        Value o = Value::object();
        o.set("center", FieldCodec<Vector3>::write(b.center, w));
        o.set("extents", FieldCodec<Vector3>::write(b.extents, w));
        return o;
    }
};

}  // namespace kb
