#pragma once
// Scripted input in a window, as the window's own events: keys and mouse buttons are pushed into SDL's event
// queue and the pointer is warped, so the interface drawn over the scene (which reads the pointer from the
// window system) and whatever takes presses see them as they see a hand's.
#include <SDL.h>

#include <optional>

#include "engine/core/ScriptedInput.h"

namespace kb::engine {

class ScriptedWindowEvents final : public ScriptedInput::WindowEvents {
public:
    // Takes the input focus for the window: the interface follows the pointer of the window that has it, and a
    // window that nothing has entered yet (a fresh one under a bare X server) has none.
    explicit ScriptedWindowEvents(SDL_Window* window);
    // Points per pixel and the drawable height, to turn pixels (origin bottom-left) into window points.
    void setSizes(float pointsPerPixel, int drawableHeight);

    void key(Key key, bool down) override;
    void mouse(int button, bool down) override;
    void pointer(Vector2 position) override;
    // Where the script put the pointer, in the interface's pixels (origin top-left); none before it moved it.
    // The interface takes it from here rather than from the window system, which tells it late.
    std::optional<Vector2> interfacePointer() const { return interfacePointer_; }

private:
    SDL_Window* window_;
    float pointsPerPixel_ = 1.0f;
    int drawableHeight_ = 0;
    int x_ = 0, y_ = 0;  // the pointer, in window points
    std::optional<Vector2> interfacePointer_;
};

// The SDL key code that the window's input reads as `key` (SDLK_UNKNOWN for none).
SDL_Keycode sdlKeyOf(Key key);

}  // namespace kb::engine
