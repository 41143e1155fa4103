#pragma once
// SDL events into kb::Input: keys, mouse buttons and pointer (origin bottom-left, in drawable pixels), the mouse
// as finger 0 while no touch device exists, touches with small finger ids, and game controllers: left stick ->
// "Horizontal" / "Vertical" (-1..1), the triggers -> "LeftTrigger" / "RightTrigger" (0..1), and the
// controller's buttons -> kb::PadButton.
//
// An overlay over the game (the ad network's banners and full-screen ads) may take a press: `pressTaken` is
// asked at every left-button press and finger down, and a press it takes, with its moves and its release, never
// reaches kb::Input.
// Tests reach SDL's headers without pkg-config's include path.
#if __has_include(<SDL.h>)
#include <SDL.h>
#else
#include <SDL2/SDL.h>
#endif

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/Input.h"

namespace kb::engine {

std::optional<Key> keyFromSdl(SDL_Keycode key);
std::optional<PadButton> padButtonFromSdl(Uint8 button);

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
    static constexpr float kTriggerDeadzone = 0.05f;
    static float stickValue(Sint16 raw);
    // 0..1 from SDL's trigger range 0..32767.
    static float triggerValue(Sint16 raw);

    // Whether an overlay takes a press at this point (pixels, origin bottom-left). Unset: nothing does.
    std::function<bool(Vector2)> pressTaken;

private:
    Vector2 toPixels(float x, float y) const;
    void handleMouseButton(const SDL_Event& e);
    void handleFinger(const SDL_Event& e);
    void handleController(const SDL_Event& e);
    int fingerSlot(SDL_FingerID id, bool create);

    Input& input_;
    float scaleX_ = 1, scaleY_ = 1;
    int drawableW_ = 1280, drawableH_ = 720;
    void clearControllerAxes();

    bool mouseTouch_ = false;  // the left button is down and plays finger 0
    bool mouseTaken_ = false;  // the left button's press went to an overlay
    std::set<SDL_FingerID> takenFingers_;
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace kb::engine
