#pragma once
// Input state of the current frame: touches, keys, mouse buttons, named axes and the pointer. The frame loop
// feeds it (from the window, or from a scripted input file when headless) before any hook runs.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace kb {

// clang-format off
#define KB_KEYS(KEY)                                                                                                   \
    KEY(A) KEY(B) KEY(C) KEY(D) KEY(E) KEY(F) KEY(G) KEY(H) KEY(I) KEY(J) KEY(K) KEY(L) KEY(M) KEY(N) KEY(O) KEY(P)    \
    KEY(Q) KEY(R) KEY(S) KEY(T) KEY(U) KEY(V) KEY(W) KEY(X) KEY(Y) KEY(Z)                                              \
    KEY(Alpha0) KEY(Alpha1) KEY(Alpha2) KEY(Alpha3) KEY(Alpha4) KEY(Alpha5) KEY(Alpha6) KEY(Alpha7) KEY(Alpha8)        \
    KEY(Alpha9) KEY(Space) KEY(Return) KEY(Escape) KEY(Tab) KEY(Backspace) KEY(LeftShift) KEY(RightShift)              \
    KEY(LeftControl) KEY(RightControl) KEY(LeftAlt) KEY(RightAlt) KEY(UpArrow) KEY(DownArrow) KEY(LeftArrow)           \
    KEY(RightArrow) KEY(F1) KEY(F2) KEY(F3) KEY(F4) KEY(F5) KEY(F6) KEY(F7) KEY(F8) KEY(F9) KEY(F10) KEY(F11) KEY(F12)  \
    KEY(PageUp) KEY(PageDown) KEY(Home) KEY(End) KEY(Delete)
// clang-format on

enum class Key {
#define KB_KEY_ENUM(k) k,
    KB_KEYS(KB_KEY_ENUM)
#undef KB_KEY_ENUM
        Count
};
std::string_view keyName(Key key);
std::optional<Key> keyFromName(std::string_view name);

// The buttons of a game controller, by their place on a standard pad (A the lower face button, B the right one).
// The two triggers are analogue: their values are the controller axes of the same names ("LeftTrigger",
// "RightTrigger", 0..1), and they also count as buttons, held from half way down.
// clang-format off
#define KB_PAD_BUTTONS(BUTTON)                                                                                         \
    BUTTON(A) BUTTON(B) BUTTON(X) BUTTON(Y) BUTTON(Back) BUTTON(Start) BUTTON(LeftShoulder) BUTTON(RightShoulder)      \
    BUTTON(LeftStick) BUTTON(RightStick) BUTTON(DPadUp) BUTTON(DPadDown) BUTTON(DPadLeft) BUTTON(DPadRight)            \
    BUTTON(LeftTrigger) BUTTON(RightTrigger)
// clang-format on

enum class PadButton {
#define KB_PAD_ENUM(b) b,
    KB_PAD_BUTTONS(KB_PAD_ENUM)
#undef KB_PAD_ENUM
        Count
};
std::string_view padButtonName(PadButton button);
std::optional<PadButton> padButtonFromName(std::string_view name);
// What the button says on a pad: "A", "LB", "RT", "START", "D-LEFT", ...
std::string_view padButtonGlyph(PadButton button);
constexpr bool isTrigger(PadButton b) { return b == PadButton::LeftTrigger || b == PadButton::RightTrigger; }

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// What the player last played with: the screen (touches, and the mouse that plays a finger), keys or a pad.
enum class InputDevice { Touch, Keyboard, Controller };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, origin bottom-left
    Vector2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    Input();

    // --- what the game reads ---
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    bool key(Key k) const { return held_[idx(k)]; }
    bool keyDown(Key k) const { return down_[idx(k)]; }
    bool keyUp(Key k) const { return up_[idx(k)]; }
    // Game controller buttons (any controller): held, went down this frame, went up this frame.
    bool padButton(PadButton b) const { return padHeld_[pidx(b)]; }
    bool padButtonDown(PadButton b) const { return padDown_[pidx(b)]; }
    bool padButtonUp(PadButton b) const { return padUp_[pidx(b)]; }
    // How far it is pressed, 0..1: a trigger's analogue value, 1 for a held button.
    float padValue(PadButton b) const;
    bool mouseButton(int button) const { return button >= 0 && button < 3 && mouseHeld_[button]; }
    bool mouseButtonDown(int button) const { return button >= 0 && button < 3 && mouseDown_[button]; }
    bool mouseButtonUp(int button) const { return button >= 0 && button < 3 && mouseUp_[button]; }
    Vector2 pointerPosition() const { return pointer_; }
    Vector2 pointerDelta() const { return pointerDelta_; }
    // "Horizontal", "Vertical" (keys, smoothed, and game-controller sticks), "Mouse X", "Mouse Y"; -1..1; the
    // triggers' "LeftTrigger" and "RightTrigger", 0..1.
    float axis(std::string_view name) const;
    float axisRaw(std::string_view name) const;
    // A game controller's own value of an axis, without the keys that also move it (menus: a held W is no "up").
    float controllerAxis(std::string_view name) const;
    // A key or a controller button went down this frame.
    bool anyPressThisFrame() const;
    Vector2 screenSize() const { return screen_; }
    // Drawable pixels per window point (a page's CSS pixel): 3 on a dense phone, 1 on most desktops. Sizes a
    // finger needs are given in points.
    float pixelsPerPoint() const { return pixelsPerPoint_; }
    // The window lost the keyboard focus since the last frame (the game pauses).
    bool focusLost() const { return focusLost_; }
    // A keyboard is in use: a desktop window has one from the start; a touch screen's page only once a real key
    // went down (the game shows its keyboard hints only then).
    bool keyboardInUse() const { return keyboardInUse_; }
    // At most this many touches are live at once, as many as the device tracks: a begin beyond it is refused
    // with a warning, and so are that finger's moves and end.
    int maxTouches() const { return maxTouches_; }
    static constexpr int kDefaultMaxTouches = 10;  // what phone screens track
    // The device of the last key, button, press or stick or trigger pulled past half way; a desktop window
    // starts at the keyboard, a touch screen at the touches.
    InputDevice lastDevice() const { return lastDevice_; }
    // The main pointer is a finger (a phone's or a tablet's page): the interface lays out in physical units,
    // and a level asks an upright screen to turn. A desktop window is not one, whatever it has attached.
    bool touchScreen() const { return touchScreen_; }
    // Touch screen held upright (taller than wide).
    bool uprightTouchScreen() const { return touchScreen_ && screen_.y > screen_.x; }

    // --- what the frame loop feeds ---
    void setScreenSize(Vector2 size) { screen_ = size; }
    void setPixelsPerPoint(float ratio) { pixelsPerPoint_ = ratio > 0 ? ratio : 1.0f; }
    void setMaxTouches(int count) { maxTouches_ = count > 0 ? count : kDefaultMaxTouches; }
    void setTouchScreen(bool on) { touchScreen_ = on; }
    void pressKey(Key k);
    void releaseKey(Key k);
    // A trigger pressed or released as a button is pulled all the way or let go.
    void pressPadButton(PadButton b);
    void releasePadButton(PadButton b);
    // The keys that move "Horizontal" or "Vertical" (the negative and positive key, each with an alternate).
    void setAxisKeys(std::string_view axis, Key negative, Key positive, Key negativeAlt, Key positiveAlt);
    void pressMouse(int button);
    void releaseMouse(int button);
    void movePointer(Vector2 position);
    void touchBegan(int fingerId, Vector2 position);
    void touchMoved(int fingerId, Vector2 position);
    void touchEnded(int fingerId, Vector2 position);
    // An analogue value from a game controller, combined with the keys of the axis.
    void setControllerAxis(std::string_view name, float value);
    // Starts a frame: events fed since the last call become this frame's state; axes smooth over dt.
    void beginFrame(float dt);
    void releaseAll();
    void loseFocus() { focusLostQueued_ = true; }
    void noteKeyboard();
    // For this frame the interface's keyboard and controller navigation leaves the keys alone (a settings row
    // that waits for a key to bind takes them).
    void holdNavigation() { navigationHeld_ = true; }
    // An overlay over the game takes what it claims of this frame's input before any hook runs:
    // the presses that began this frame (mouse button 0, touches) at which `claims` says true are gone, with
    // their moves and their release ...
    void takePresses(const std::function<bool(Vector2)>& claims);
    // ... or every press of the frame: no key, button or pointer went down, no touch began, and the menus'
    // navigation leaves the held keys alone. Releases pass, and what was held before stays held.
    void withholdFrame();
    bool navigationHeld() const { return navigationHeld_; }

private:
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    static size_t pidx(PadButton b) { return static_cast<size_t>(b); }
    enum class EventKind {
        PadDown,
        PadUp,
        KeyDown,
        KeyUp,
        MouseDown,
        MouseUp,
        Pointer,
        TouchBegan,
        TouchMoved,
        TouchEnded
    };
    struct Event {
        Event(EventKind k, Key keyCode = Key::A, int finger = 0, Vector2 p = {})
            : kind(k), key(keyCode), id(finger), position(p) {}
        Event(EventKind k, PadButton b) : kind(k), key(Key::A), id(static_cast<int>(b)) {}
        EventKind kind;
        Key key;
        int id;
        Vector2 position;
    };
    struct SmoothAxis {
        Key negative, positive, negativeAlt, positiveAlt;
        float value = 0.0f;
    };
    float keyTarget(const SmoothAxis& a) const;
    void updateTriggers();
    void apply(const Event& e);
    void used(InputDevice device) {
        lastDevice_ = device;
        deviceUsed_ = true;
    }
    void dropMousePress();
    void dropTouch(int fingerId);
    void beginTouch(int fingerId, Vector2 position);
    int liveTouches() const;
    void warnOfRefusedTouches();

    std::vector<Event> queued_;
    bool focusLost_ = false, focusLostQueued_ = false, navigationHeld_ = false, keyboardInUse_ = false,
         touchScreen_ = false;
    bool deviceUsed_ = false;  // lastDevice_ was set by a press (not assumed)
    InputDevice lastDevice_ = InputDevice::Touch;
    std::array<bool, static_cast<size_t>(Key::Count)> held_{}, down_{}, up_{};
    std::array<bool, static_cast<size_t>(PadButton::Count)> padHeld_{}, padDown_{}, padUp_{};
    std::array<bool, 2> triggerPulled_{};  // past half way (with a margin on the way back), held or not
    std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    Vector2 pointer_, pointerDelta_, pointerAtFrameStart_;
    Vector2 screen_{1280, 720};
    float pixelsPerPoint_ = 1.0f;
    std::vector<Touch> touches_;
    std::vector<int> touchesBegun_;  // fingers that went down this frame
    int maxTouches_ = kDefaultMaxTouches;
    int touchesRefused_ = 0;         // begins over the limit this frame
    bool touchLimitWarned_ = false;  // said once until the live touches fall below the limit again
    SmoothAxis horizontal_{Key::A, Key::D, Key::LeftArrow, Key::RightArrow};
    SmoothAxis vertical_{Key::S, Key::W, Key::DownArrow, Key::UpArrow};
    std::map<std::string, float, std::less<>> controller_;
};

}  // namespace kb
