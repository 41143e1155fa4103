/*
 * Plays scripted keys, buttons and pointer moves into SDL's event queue, where the window loop
 * polls them like real input. Sizes must be set before the pointer moves, since they give the
 * scale and the height for flipping y. Button events carry the last pointer position, so a script
 * moves first and presses after.
 */
#include "engine/window/ScriptedWindowEvents.h"

#include <array>
#include <cmath>

#include "engine/window/SdlInput.h"

namespace kb::engine {

// Tries scancodes in rising order and keeps the first code that keyFromSdl reads as each key. The
// table is built on the first call and has no slot for Key::Count.
SDL_Keycode sdlKeyOf(Key key) {
    // The inverse of the window's own reading of key codes, so that the two never disagree.
    static const std::array<SDL_Keycode, static_cast<size_t>(Key::Count)> codes = [] {
        std::array<SDL_Keycode, static_cast<size_t>(Key::Count)> out{};
        out.fill(SDLK_UNKNOWN);
        for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
            const SDL_Keycode code = SDL_SCANCODE_TO_KEYCODE(static_cast<SDL_Scancode>(sc));
            for (SDL_Keycode c :
                 {code, static_cast<SDL_Keycode>(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc)))})
                if (const std::optional<Key> k = keyFromSdl(c); k && out[static_cast<size_t>(*k)] == SDLK_UNKNOWN)
                    out[static_cast<size_t>(*k)] = c;
        }
        return out;
    }();
    return codes[static_cast<size_t>(key)];
}

ScriptedWindowEvents::ScriptedWindowEvents(SDL_Window* window) : window_(window) {
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
}

void ScriptedWindowEvents::setSizes(float pointsPerPixel, int drawableHeight) {
    pointsPerPixel_ = pointsPerPixel;
    drawableHeight_ = drawableHeight;
}

void ScriptedWindowEvents::key(Key key, bool down) {
    // Zeroed fields matter: repeat 0 lets SdlInput take this as a fresh press.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sdlKeyOf(key);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    SDL_PushEvent(&e);
}

void ScriptedWindowEvents::mouse(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = button == 0 ? SDL_BUTTON_LEFT : button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x_;
    e.button.y = y_;
    SDL_PushEvent(&e);
}

// With a drawable 1440 high and 0.5 points per pixel, (200, 1040) becomes (200, 400) for the
// interface and (100, 200) in window points.
void ScriptedWindowEvents::pointer(Vector2 position) {
    interfacePointer_ = Vector2(position.x, static_cast<float>(drawableHeight_) - position.y);
    x_ = static_cast<int>(std::lround(position.x * pointsPerPixel_));
    y_ = static_cast<int>(std::lround((static_cast<float>(drawableHeight_) - position.y) * pointsPerPixel_));
    // The warp moves the system's pointer (what the interface reads); the motion event is the world's.
    SDL_WarpMouseInWindow(window_, x_, y_);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.x = x_;
    e.motion.y = y_;
    SDL_PushEvent(&e);
}

}  // namespace kb::engine
