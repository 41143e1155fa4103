/*
 * Forwards each pointer event to the list of bindings for that event, so a scene can wire presses,
 * drags and clicks to registered methods without a handler class. Each handler passes the object's
 * name along for the log; the event's position and pointer id are not forwarded.
 */
#pragma once
// Pointer events bound to methods by name in the scene (for components that do not take the events themselves).
#include <vector>

#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiBinding.h"

namespace kb {

class PointerEventTrigger : public Component,
                            public PointerDownHandler,
                            public PointerUpHandler,
                            public DragHandler,
                            public PointerClickHandler {
public:
    // An empty list does not let its event pass to an ancestor, because the handler interfaces,
    // not the lists, decide which events this component takes.
    std::vector<UiBinding> PointerDown, PointerUp, Drag, EndDrag, PointerClick;

    void onPointerDown(const PointerEvent&) override { invokeBindings(PointerDown, gameObjectName()); }
    void onPointerUp(const PointerEvent&) override { invokeBindings(PointerUp, gameObjectName()); }
    void onDrag(const PointerEvent&) override { invokeBindings(Drag, gameObjectName()); }
    void onEndDrag(const PointerEvent&) override { invokeBindings(EndDrag, gameObjectName()); }
    void onPointerClick(const PointerEvent&) override { invokeBindings(PointerClick, gameObjectName()); }

    static void describe(TypeBuilder<PointerEventTrigger>& t) {
        t.field("PointerDown", &PointerEventTrigger::PointerDown)
            .field("PointerUp", &PointerEventTrigger::PointerUp)
            .field("Drag", &PointerEventTrigger::Drag)
            .field("EndDrag", &PointerEventTrigger::EndDrag)
            .field("PointerClick", &PointerEventTrigger::PointerClick);
    }

private:
    std::string_view gameObjectName() const;
};

}  // namespace kb
