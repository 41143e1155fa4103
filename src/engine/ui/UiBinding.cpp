/*
 * Runs a widget's bound calls in order, each by method name on its target component. A target that
 * is gone is logged and skipped, and the later bindings still run.
 */
#include "platform/ui/UiBinding.h"

#include <string>

#include "platform/Component.h"
#include "platform/Log.h"

namespace kb {

void invokeBindings(const std::vector<UiBinding>& bindings, std::string_view source, const Value& dynamicArgument) {
    const std::vector<UiBinding> calls = bindings;  // a call may change or destroy the widget
    for (const UiBinding& b : calls) {
        Component* target = b.target.get();
        if (!target) {
            log::warning("\"" + std::string(source) + "\": the component bound to \"" + b.method + "\" is missing");
            continue;
        }
        // An argument stored in the binding wins; only a null one lets the widget's own value
        // through, such as a slider's new value.
        target->call(b.method, b.argument.isNull() ? dynamicArgument : b.argument);
    }
}

}  // namespace kb
