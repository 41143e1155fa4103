#pragma once
// A call that a widget makes when it fires: a registered method of a component, by name, with an optional
// argument (a number for int and float methods, true/false, or a text). In scene files:
//   {"target": {"ref": "finish", "component": "finishScript"}, "method": "Select_Level", "argument": 9}
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"  // defines the codec of component handles that the bindings store
#include "platform/TypeRegistry.h"
#include "platform/Value.h"

namespace kb {

// An argument is kept as written; the method's registered kind decides how it is read.
template <>
struct FieldCodec<Value> {
    static void read(const Value& v, Value& out, FieldReader& r) {
        if (v.isArray() || v.isObject()) r.fail("expected a number, true/false or a text");
        out = v;
    }
    static Value write(const Value& v, FieldWriter&) { return v; }
};

struct UiBinding {
    Handle<Component> target;
    std::string method;
    Value argument;

    static void describeFields(FieldList<UiBinding>& f) {
        f.field("target", &UiBinding::target)
            .field("method", &UiBinding::method)
            .field("argument", &UiBinding::argument);
    }
};

// Calls every binding in order; `source` names the widget in the log when a target is gone.
// `dynamicArgument` is passed to bindings that have no argument of their own (slider values).
void invokeBindings(const std::vector<UiBinding>& bindings, std::string_view source, const Value& dynamicArgument = {});

}  // namespace kb
