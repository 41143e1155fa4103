/*
 * Counts accepted clicks before running the onClick bindings; others are ignored.
 */
#include "platform/ui/Button.h"

#include "platform/GameObject.h"

namespace kb {

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    ++clicks_;
    invokeBindings(onClick, gameObject().name());
}

}  // namespace kb
