#pragma once
// A button: a click over it (press and release on it without dragging) calls its bindings.
#include <vector>

#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiBinding.h"

namespace kb {

class Button : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    bool interactable = true;
    // Keyboard and game-controller navigation may focus it (the driving interface's buttons say no).
    bool navigable = true;
    // Where the focus starts on a screen or panel: at its navigable button of the highest rank (the one that
    // loses nothing, COLLECT before SKIP), the top left one among equals.
    int focusRank = 0;
    std::vector<UiBinding> onClick;

    // Fires the bindings as a click would (when the button is interactable and active).
    void click();
    bool isPressed() const { return pressed_; }
    int clickCount() const { return clicks_; }

    void onPointerDown(const PointerEvent&) override { pressed_ = interactable; }
    void onPointerUp(const PointerEvent&) override { pressed_ = false; }
    void onPointerClick(const PointerEvent&) override { click(); }
    void onDisabled() override { pressed_ = false; }

    static void describe(TypeBuilder<Button>& t) {
        t.field("interactable", &Button::interactable)
            .field("navigable", &Button::navigable)
            .field("focusRank", &Button::focusRank)
            .field("onClick", &Button::onClick)
            .method("Click", &Button::click);
    }

private:
    bool pressed_ = false;
    int clicks_ = 0;
};

}  // namespace kb
