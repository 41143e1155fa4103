#pragma once
// Keyboard and game-controller navigation of the canvases: the arrow keys, the pad's d-pad and left stick (not
// the driving keys) move a focus between the buttons and sliders on screen (to the nearest one in that
// direction, one in line with the focus first), Return and the pad's A press the focused button, and left /
// right move a focused slider by a twentieth. While a modal panel is shown only its widgets take the focus (the
// topmost one's); otherwise every navigable button and slider does. The focus starts at the button of the
// highest `focusRank`. It shows (a frame drawn by the interface) from the first key or pad button pressed until
// the next pointer press. docs/ui.md lists each screen's default.
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace kb {

class Input;
class UiSystem;

class UiFocus {
public:
    // One frame: navigation from this frame's input; `system` gives the canvases.
    void update(const UiSystem& system, const Input& input, float dt);
    // The focused widget, or null (also while the focus is not shown).
    GameObject* focused() const { return visible_ ? focus_.get() : nullptr; }
    void clear() { focus_.reset(); }

    // Seconds before a held stick or d-pad repeats its step.
    static constexpr float kRepeatDelay = 0.35f;
    static constexpr float kRepeatInterval = 0.12f;

private:
    void move(const UiSystem& system, Vector2 direction);
    void activate(const Input& input);
    Handle<GameObject> focus_;
    Handle<GameObject> scope_;  // the modal panel the focus is kept in (none: the whole screen)
    Vector2 held_;              // the direction held last frame
    float repeatIn_ = 0.0f;
    bool visible_ = false;
};

}  // namespace kb
