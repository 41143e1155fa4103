/*
 * Translates SDL events into calls on the Input it was given. handle() sorts each event by type
 * and passes mouse buttons, fingers and controllers to their own handlers, which turn positions
 * into bottom-left pixels first. A left press or finger down is offered to pressTaken, and the
 * flags and finger sets remember who owns it until its release. setSizes() has to run at the start
 * and after each resize, as all positions depend on it.
 */
#include "engine/window/SdlInput.h"

#include <algorithm>
#include <cmath>

namespace kb::engine {

std::optional<Key> keyFromSdl(SDL_Keycode k) {
    // The three ranges rely on Key listing its letters, digits and function keys consecutively, as
    // SDL does: SDLK_c is SDLK_a + 2 and gives Key::A + 2. Reordering Key breaks this, and with it
    // the reverse table in sdlKeyOf.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftControl;
        case SDLK_RCTRL: return Key::RightControl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        case SDLK_UP: return Key::UpArrow;
        case SDLK_DOWN: return Key::DownArrow;
        case SDLK_LEFT: return Key::LeftArrow;
        case SDLK_RIGHT: return Key::RightArrow;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_DELETE: return Key::Delete;
        default: return std::nullopt;
    }
}

std::optional<PadButton> padButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DPadRight;
        default: return std::nullopt;
    }
}

SdlInput::~SdlInput() {
    // Needs SDL's controller subsystem still running. The window loop's State declares its input
    // after the session, so this runs before the session quits SDL.
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
}

// Sizes of zero or less become 1 for the drawable and a scale of 1 for the window, which avoids
// dividing by zero. A window 1280 wide with a drawable 2560 wide gives scaleX_ 2, which also
// serves as the pixels per point.
void SdlInput::setSizes(int windowW, int windowH, int drawableW, int drawableH) {
    drawableW_ = drawableW > 0 ? drawableW : 1;
    drawableH_ = drawableH > 0 ? drawableH : 1;
    scaleX_ = windowW > 0 ? static_cast<float>(drawableW_) / static_cast<float>(windowW) : 1.0f;
    scaleY_ = windowH > 0 ? static_cast<float>(drawableH_) / static_cast<float>(windowH) : 1.0f;
    input_.setScreenSize({static_cast<float>(drawableW_), static_cast<float>(drawableH_)});
    input_.setPixelsPerPoint(scaleX_);
}

// SDL's y runs down from the top, so it is scaled and then flipped: at scale 2 and a drawable
// height of 1440, (100, 200) becomes (200, 1040).
Vector2 SdlInput::toPixels(float x, float y) const {
    return {x * scaleX_, static_cast<float>(drawableH_) - y * scaleY_};
}

float SdlInput::stickValue(Sint16 raw) {
    float v = static_cast<float>(raw) / 32767.0f;
    // The raw range reaches -32768, which divides to slightly below -1.
    v = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    const float a = std::fabs(v);
    if (a < kStickDeadzone) return 0.0f;
    // Rescales what lies beyond the deadzone, so the value grows from 0 at its edge instead of
    // jumping to 0.15. A deflection of 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, with the sign put
    // back.
    return std::copysign((a - kStickDeadzone) / (1.0f - kStickDeadzone), v);
}

float SdlInput::triggerValue(Sint16 raw) {
    const float v = math::clamp01(static_cast<float>(raw) / 32767.0f);
    return v < kTriggerDeadzone ? 0.0f : (v - kTriggerDeadzone) / (1.0f - kTriggerDeadzone);
}

void SdlInput::clearControllerAxes() {
    for (const char* axis : {"Horizontal", "Vertical", "LeftTrigger", "RightTrigger"})
        input_.setControllerAxis(axis, 0.0f);
}

// Returns the finger's slot; an unknown finger gets a new one if create is set, and -1 otherwise.
// With slots 0 and 1 held, lifting the first frees 0, and the next finger down gets 0 while the
// other keeps 1.
int SdlInput::fingerSlot(SDL_FingerID id, bool create) {
    auto it = fingers_.find(id);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The lowest id no finger holds, like a phone numbers its touches.
    int slot = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& kv) { return kv.second == slot; })) ++slot;
    fingers_[id] = slot;
    return slot;
}

// Runs at startup and again for each added device, so it meets controllers that are already open.
// The loop index is only a position in the device list; the map is keyed by the instance id, which
// later events carry.
void SdlInput::openControllers() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            // Opening an open controller again raises its reference count, and this close gives
            // the extra reference back. The stored handle stays valid.
            if (controllers_.count(id))
                SDL_GameControllerClose(c);
            else
                controllers_[id] = c;
        }
    }
}

// Forgets who owned the presses as well. A finger still down has no slot afterwards, so its later
// moves and lift are dropped until it touches again.
void SdlInput::releaseAll() {
    input_.releaseAll();
    clearControllerAxes();
    mouseTouch_ = mouseTaken_ = false;
    fingers_.clear();
    takenFingers_.clear();
}

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            // Key repeats also count as keyboard use, but do not press the key a second time.
            input_.noteKeyboard();
            if (!e.key.repeat)
                if (auto k = keyFromSdl(e.key.keysym.sym)) input_.pressKey(*k);
            return true;
        case SDL_KEYUP:
            if (auto k = keyFromSdl(e.key.keysym.sym)) input_.releaseKey(*k);
            return true;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // touches arrive as fingers
            const Vector2 p = toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            input_.movePointer(p);
            if (mouseTouch_) input_.touchMoved(0, p);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: handleMouseButton(e); return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: handleFinger(e); return true;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: handleController(e); return true;
        case SDL_WINDOWEVENT:
            // Input hears of the lost focus here, yet the result is false because window events do
            // not count as input.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.loseFocus();
            return false;
        default: return false;
    }
}

// The pointer moves before the press is reported, so Input already has the position when the
// button goes down. Buttons other than left, right and middle only move the pointer.
void SdlInput::handleMouseButton(const SDL_Event& e) {
    if (e.button.which == SDL_TOUCH_MOUSEID) return;
    const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                       : e.button.button == SDL_BUTTON_RIGHT  ? 1
                       : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                              : -1;
    const Vector2 p = toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    input_.movePointer(p);
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    // pressTaken comes last in the condition, so it is asked only about a left press that can
    // still be handed over.
    if (button == 0 && down && !mouseTouch_ && pressTaken && pressTaken(p)) {
        mouseTaken_ = true;
        return;
    }
    // The release goes where its press went, wherever the pointer is by now; Input never saw that
    // press.
    if (button == 0 && !down && mouseTaken_) {
        mouseTaken_ = false;
        return;
    }
    if (button >= 0) {
        if (down)
            input_.pressMouse(button);
        else
            input_.releaseMouse(button);
    }
    if (button == 0) {
        // The mouse plays finger 0 only without a touch device, so it cannot clash with a real
        // finger in slot 0. The release checks mouseTouch_ alone, so a touch that began is ended
        // even if a touch device has appeared meanwhile.
        if (down && SDL_GetNumTouchDevices() == 0 && !mouseTouch_) {
            mouseTouch_ = true;
            input_.touchBegan(0, p);
        } else if (!down && mouseTouch_) {
            mouseTouch_ = false;
            input_.touchEnded(0, p);
        }
    }
}

void SdlInput::handleFinger(const SDL_Event& e) {
    // Finger positions come as fractions of the window with y down: (0.25, 0.25) on 1280x720
    // becomes (320, 540).
    const Vector2 p{e.tfinger.x * static_cast<float>(drawableW_),
                    (1.0f - e.tfinger.y) * static_cast<float>(drawableH_)};
    // Comes before everything else, so a taken finger stays with the overlay until it lifts and
    // never gets a slot.
    if (takenFingers_.count(e.tfinger.fingerId)) {
        if (e.type == SDL_FINGERUP) takenFingers_.erase(e.tfinger.fingerId);
        return;
    }
    if (e.type == SDL_FINGERDOWN && fingerSlot(e.tfinger.fingerId, false) < 0 && pressTaken && pressTaken(p)) {
        takenFingers_.insert(e.tfinger.fingerId);
        return;
    }
    if (e.type == SDL_FINGERDOWN) {
        input_.touchBegan(fingerSlot(e.tfinger.fingerId, true), p);
    } else if (e.type == SDL_FINGERMOTION) {
        const int slot = fingerSlot(e.tfinger.fingerId, false);
        if (slot >= 0) input_.touchMoved(slot, p);
    } else {
        // The slot is read before the finger is erased, since touchEnded needs it; erasing then
        // frees the number for the next finger.
        const int slot = fingerSlot(e.tfinger.fingerId, false);
        if (slot >= 0) input_.touchEnded(slot, p);
        fingers_.erase(e.tfinger.fingerId);
    }
}

// The controller's id is not looked at for buttons and axes, so all open controllers drive the
// same ones.
void SdlInput::handleController(const SDL_Event& e) {
    switch (e.type) {
        // For an added device SDL sends a list index rather than an instance id, so the whole list
        // is scanned instead of using it.
        case SDL_CONTROLLERDEVICEADDED: openControllers(); break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = controllers_.find(e.cdevice.which);
            if (it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
            }
            // Keeps a stick or trigger held during unplugging from leaving its value behind. The
            // axes are shared, so removing one controller zeroes them for all.
            clearControllerAxes();
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto b = padButtonFromSdl(e.cbutton.button)) {
                if (e.type == SDL_CONTROLLERBUTTONDOWN)
                    input_.pressPadButton(*b);
                else
                    input_.releasePadButton(*b);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                input_.setControllerAxis("Horizontal", stickValue(e.caxis.value));
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                input_.setControllerAxis("Vertical", -stickValue(e.caxis.value));  // SDL's y runs down
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                input_.setControllerAxis("RightTrigger", triggerValue(e.caxis.value));
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT)
                input_.setControllerAxis("LeftTrigger", triggerValue(e.caxis.value));
            break;
        default: break;
    }
}

}  // namespace kb::engine
