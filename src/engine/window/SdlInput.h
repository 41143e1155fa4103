#pragma once
// SDL events into kb::Input: keys, mouse buttons and pointer (origin bottom-left, in drawable pixels), the mouse
// as finger 0 while no touch device exists, touches with small finger ids, and game controllers (left stick ->
// "Horizontal" / "Vertical").
#include <SDL.h>

#include <map>
#include <optional>

#include "platform/Input.h"

namespace kb::engine {

std::optional<Key> keyFromSdl(SDL_Keycode key);

class SdlInput {
public:
    explicit SdlInput(Input& input) : input_(input) {}
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Window size in points and drawable size in pixels (they differ on high-density screens).
    void setSizes(int windowW, int windowH, int drawableW, int drawableH);
    // Feeds one event; returns false when it is not an input event.
    bool handle(const SDL_Event& e);
    // Everything held is let go (focus lost).
    void releaseAll();
    void openControllers();

    // Deadzone of the sticks, as a fraction of full travel.
    static constexpr float kStickDeadzone = 0.15f;
    static float stickValue(Sint16 raw);

private:
    Vector2 toPixels(float x, float y) const;
    int fingerSlot(SDL_FingerID id, bool create);

    Input& input_;
    float scaleX_ = 1, scaleY_ = 1;
    int drawableW_ = 1280, drawableH_ = 720;
    bool mouseTouch_ = false;  // the left button is down and plays finger 0
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace kb::engine
