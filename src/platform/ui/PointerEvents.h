#pragma once
// Pointer events of the user interface (mouse and touches). A component receives the events of the interfaces it
// derives from; the UI delivers them to the pressed widget or its nearest ancestor that takes them:
//   press      -> PointerDownHandler::onPointerDown
//   moving     -> DragHandler::onDrag (once the pointer has moved past the drag threshold)
//   release    -> PointerUpHandler::onPointerUp, then DragHandler::onEndDrag after a drag,
//                 then PointerClickHandler::onPointerClick when released over the pressed widget without a drag.
#include "platform/Math.h"

namespace kb {

struct PointerEvent {
    int pointerId = 0;      // -1 for the mouse, else the finger id of a touch
    Vector2 position;       // screen pixels, origin bottom-left
    Vector2 delta;          // movement since the last event of this pointer
    Vector2 pressPosition;  // where the press began
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& e) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(const PointerEvent& e) = 0;
    virtual void onEndDrag(const PointerEvent& /*e*/) {}
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& e) = 0;
};

}  // namespace kb
