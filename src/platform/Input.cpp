/*
 * Turns input events into state that stays steady for a frame. Key, button, pointer and touch
 * calls queue events; beginFrame clears the previous frame's edges, applies the queue in order,
 * derives the trigger buttons and then moves the smoothed axes. Controller axis values skip the
 * queue and are stored at once. takePresses and withholdFrame edit the finished frame, so they
 * belong after beginFrame and before the code that reads the input.
 */
#include "platform/Input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Log.h"

namespace kb {
namespace {
// Built from the same list as the Key enum, so a key's value is its index here. Key::Count has no
// entry and must not be looked up.
constexpr std::string_view kKeyNames[] = {
#define KB_KEY_NAME(k) #k,
    KB_KEYS(KB_KEY_NAME)
#undef KB_KEY_NAME
};
constexpr std::string_view kPadNames[] = {
#define KB_PAD_NAME(b) #b,
    KB_PAD_BUTTONS(KB_PAD_NAME)
#undef KB_PAD_NAME
};
// Written by hand in the order of KB_PAD_BUTTONS. The assertion below compares the number of
// entries, not their order, so a reordered button list needs the same change here.
constexpr std::string_view kPadGlyphs[] = {"A",  "B",  "X",    "Y",      "BACK",   "START",   "LB", "RB",
                                           "LS", "RS", "D-UP", "D-DOWN", "D-LEFT", "D-RIGHT", "LT", "RT"};
static_assert(std::size(kPadGlyphs) == static_cast<size_t>(PadButton::Count));
// A trigger counts as held from this far down, and as let go below the second value (no flicker at the edge).
constexpr float kTriggerHeld = 0.5f;
constexpr float kTriggerLetGo = 0.4f;
// The position in this array is also the index into triggerPulled_.
constexpr PadButton kTriggers[] = {PadButton::LeftTrigger, PadButton::RightTrigger};

// Keyboard axes move towards their target at this many units per second, and snap to 0 on reversal.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;
// axis() clamps the scaled movement: 4 pixels in a frame give 0.4, and 10 or more give the full 1.
constexpr float kMouseAxisScale = 0.1f;  // pixels per frame to axis units

// A touch's finger moved to `position`; the movement adds up until the frame ends.
void moveTouch(Touch& t, Vector2 position) {
    // Must come before the position is overwritten. Two moves in one frame, from x 10 to 13 to 18,
    // add up to 8.
    t.deltaPosition += position - t.position;
    t.position = position;
}
}  // namespace

std::string_view keyName(Key key) { return kKeyNames[static_cast<size_t>(key)]; }

std::optional<Key> keyFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    // A bare digit is accepted for the number row: "7" becomes Alpha0 + 7, which is Alpha7. This
    // relies on Alpha0 to Alpha9 being consecutive in KB_KEYS.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<Key>(static_cast<size_t>(Key::Alpha0) + static_cast<size_t>(name[0] - '0'));
    return std::nullopt;
}

std::string_view padButtonName(PadButton button) { return kPadNames[static_cast<size_t>(button)]; }

std::optional<PadButton> padButtonFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kPadNames); ++i)
        if (kPadNames[i] == name) return static_cast<PadButton>(i);
    return std::nullopt;
}

std::string_view padButtonGlyph(PadButton button) { return kPadGlyphs[static_cast<size_t>(button)]; }

Input::Input() = default;

// A trigger has no queued button event. Its axis is set here, and updateTriggers derives the press
// from it in the next beginFrame.
void Input::pressPadButton(PadButton b) {
    if (isTrigger(b))
        setControllerAxis(padButtonName(b), 1.0f);
    else
        queued_.push_back({EventKind::PadDown, b});
}

void Input::releasePadButton(PadButton b) {
    if (isTrigger(b))
        setControllerAxis(padButtonName(b), 0.0f);
    else
        queued_.push_back({EventKind::PadUp, b});
}

float Input::padValue(PadButton b) const {
    if (isTrigger(b)) return math::clamp01(controllerAxis(padButtonName(b)));
    return padButton(b) ? 1.0f : 0.0f;
}

// A trigger goes down as a button once it is pulled past half way; held it stays while pulled (a press the
// frame withheld is not held again until the trigger is let go and pulled anew, as a button's).
void Input::updateTriggers() {
    for (size_t i = 0; i < std::size(kTriggers); ++i) {
        const size_t b = pidx(kTriggers[i]);
        const float v = controllerAxis(padButtonName(kTriggers[i]));
        const bool was = triggerPulled_[i];
        // Two thresholds: a pull to 0.55 presses, easing to 0.45 keeps it pulled, and 0.39 lets
        // go. Rising from there to 0.45 does not press again.
        const bool now = was ? v >= kTriggerLetGo : v >= kTriggerHeld;
        if (now && !was) padDown_[b] = padHeld_[b] = true;
        if (!now && was) {
            // A press that withholdFrame removed has already cleared padHeld_, so letting go of it
            // reports no release.
            if (padHeld_[b]) padUp_[b] = true;
            padHeld_[b] = false;
        }
        triggerPulled_[i] = now;
    }
}

void Input::setAxisKeys(std::string_view axis, Key negative, Key positive, Key negativeAlt, Key positiveAlt) {
    // Other axis names have no keys and are ignored. The current smoothed value is left as it is
    // when keys are rebound.
    SmoothAxis* a = axis == "Horizontal" ? &horizontal_ : axis == "Vertical" ? &vertical_ : nullptr;
    if (!a) return;
    a->negative = negative;
    a->positive = positive;
    a->negativeAlt = negativeAlt;
    a->positiveAlt = positiveAlt;
}

void Input::pressKey(Key k) { queued_.push_back({EventKind::KeyDown, k}); }
void Input::releaseKey(Key k) { queued_.push_back({EventKind::KeyUp, k}); }
// Key::A just fills the constructor's key argument for mouse, pointer and touch events; apply does
// not read it for those kinds.
void Input::pressMouse(int b) { queued_.push_back({EventKind::MouseDown, Key::A, b}); }
void Input::releaseMouse(int b) { queued_.push_back({EventKind::MouseUp, Key::A, b}); }
void Input::movePointer(Vector2 p) { queued_.push_back({EventKind::Pointer, Key::A, 0, p}); }
void Input::touchBegan(int id, Vector2 p) { queued_.push_back({EventKind::TouchBegan, Key::A, id, p}); }
void Input::touchMoved(int id, Vector2 p) { queued_.push_back({EventKind::TouchMoved, Key::A, id, p}); }
void Input::touchEnded(int id, Vector2 p) { queued_.push_back({EventKind::TouchEnded, Key::A, id, p}); }

void Input::setControllerAxis(std::string_view name, float value) {
    controller_[std::string(name)] = math::clamp(value, -1.0f, 1.0f);
    // Smaller values, such as a stick resting slightly off centre, are stored but do not change
    // the last used device.
    if (std::fabs(value) >= 0.5f) used(InputDevice::Controller);
}

void Input::noteKeyboard() {
    keyboardInUse_ = true;
    if (!deviceUsed_) lastDevice_ = InputDevice::Keyboard;
}

// Queues releases instead of clearing the held state, so the next beginFrame reports them as
// ordinary up edges. Triggers are left out of the button loop because emptying controller_ drops
// their axes to 0, which updateTriggers then sees as let go.
void Input::releaseAll() {
    for (size_t i = 0; i < held_.size(); ++i)
        if (held_[i]) queued_.push_back({EventKind::KeyUp, static_cast<Key>(i)});
    for (size_t i = 0; i < padHeld_.size(); ++i)
        if (padHeld_[i] && !isTrigger(static_cast<PadButton>(i)))
            queued_.push_back({EventKind::PadUp, static_cast<PadButton>(i)});
    for (int b = 0; b < 3; ++b)
        if (mouseHeld_[b]) queued_.push_back({EventKind::MouseUp, Key::A, b});
    for (const Touch& t : touches_)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            queued_.push_back({EventKind::TouchEnded, Key::A, t.fingerId, t.position});
    controller_.clear();
}

void Input::beginFrame(float dt) {
    down_.fill(false);
    up_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    padDown_.fill(false);
    padUp_.fill(false);
    // Touches that ended last frame are gone; the rest are stationary until they move.
    touches_.erase(
        std::remove_if(touches_.begin(), touches_.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
        touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Saved before the events are applied, so the delta is the net movement: going from x 10 to 30
    // and back to 15 gives 5.
    pointerAtFrameStart_ = pointer_;
    touchesBegun_.clear();

    for (const Event& e : queued_) apply(e);
    updateTriggers();
    warnOfRefusedTouches();
    // loseFocus sets the queued flag between frames; copying and then resetting it makes the loss
    // visible for one frame.
    focusLost_ = focusLostQueued_;
    navigationHeld_ = false;
    focusLostQueued_ = false;
    queued_.clear();
    pointerDelta_ = pointer_ - pointerAtFrameStart_;

    for (SmoothAxis* a : {&horizontal_, &vertical_}) {
        const float target = keyTarget(*a);
        // Only an opposite target snaps to zero. With value 1 and dt 0.1, letting go eases to 0.7,
        // while pressing the opposite key jumps to 0 and then reaches -0.3.
        if (target != 0.0f && a->value != 0.0f && math::sign(target) != math::sign(a->value)) a->value = 0.0f;
        const float rate = target != 0.0f ? kAxisSensitivity : kAxisGravity;
        a->value = math::moveTowards(a->value, target, rate * dt);
    }
}

void Input::apply(const Event& e) {
    switch (e.kind) {
        case EventKind::KeyDown:
            used(InputDevice::Keyboard);
            // A repeated key-down while held gives no new edge. A press and release in the same
            // batch leave both edges set and the key not held.
            if (!held_[idx(e.key)]) down_[idx(e.key)] = true;
            held_[idx(e.key)] = true;
            break;
        case EventKind::KeyUp:
            if (held_[idx(e.key)]) up_[idx(e.key)] = true;
            held_[idx(e.key)] = false;
            break;
        case EventKind::PadDown:
            used(InputDevice::Controller);
            // For pad events, id carries the button's enum value.
            if (!padHeld_[static_cast<size_t>(e.id)]) padDown_[static_cast<size_t>(e.id)] = true;
            padHeld_[static_cast<size_t>(e.id)] = true;
            break;
        case EventKind::PadUp:
            if (padHeld_[static_cast<size_t>(e.id)]) padUp_[static_cast<size_t>(e.id)] = true;
            padHeld_[static_cast<size_t>(e.id)] = false;
            break;
        case EventKind::MouseDown:
            used(InputDevice::Touch);
            // The mouse arrays have three entries, so other button numbers are ignored.
            if (e.id >= 0 && e.id < 3) {
                if (!mouseHeld_[e.id]) mouseDown_[e.id] = true;
                mouseHeld_[e.id] = true;
            }
            break;
        case EventKind::MouseUp:
            if (e.id >= 0 && e.id < 3) {
                if (mouseHeld_[e.id]) mouseUp_[e.id] = true;
                mouseHeld_[e.id] = false;
            }
            break;
        case EventKind::Pointer: pointer_ = e.position; break;
        case EventKind::TouchBegan:
            used(InputDevice::Touch);
            beginTouch(e.id, e.position);
            break;
        case EventKind::TouchMoved:
            for (Touch& t : touches_)
                if (t.fingerId == e.id) {
                    moveTouch(t, e.position);
                    // A touch that begins and moves in one frame stays Began, so readers still see
                    // its start.
                    if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
                }
            break;
        case EventKind::TouchEnded:
            for (Touch& t : touches_)
                if (t.fingerId == e.id) {
                    moveTouch(t, e.position);
                    // The touch stays in the list so that this frame can see the end; the next
                    // beginFrame erases it.
                    t.phase = TouchPhase::Ended;
                }
            break;
    }
}

// Every reader of the touches walks them each frame (the interface matches each against its pointers), so a
// script or a device that never lets go must not make them grow without end.
void Input::beginTouch(int fingerId, Vector2 position) {
    // A second begin for a listed finger is ignored, which keeps finger ids unique in touches_.
    if (std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == fingerId; })) return;
    if (liveTouches() >= maxTouches_) {
        ++touchesRefused_;
        return;
    }
    touches_.push_back({fingerId, position, {}, TouchPhase::Began});
    touchesBegun_.push_back(fingerId);
}

// Ended touches still in the list do not count, so a finger lifted this frame makes room for a new
// one at once.
int Input::liveTouches() const {
    return static_cast<int>(std::count_if(touches_.begin(), touches_.end(), [](const Touch& t) {
        return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    }));
}

void Input::warnOfRefusedTouches() {
    if (touchesRefused_ > 0 && !touchLimitWarned_) {
        const std::string n = std::to_string(touchesRefused_);
        log::warning("input: " + n + (touchesRefused_ == 1 ? " touch" : " touches") + " began while " +
                     std::to_string(maxTouches_) + " were held, the most this device tracks; " +
                     (touchesRefused_ == 1 ? "it is" : "they are") + " ignored until lifted");
        touchLimitWarned_ = true;
    }
    // Arms the warning again once there is room. While the limit stays reached, later refusals are
    // silent.
    if (liveTouches() < maxTouches_) touchLimitWarned_ = false;
    touchesRefused_ = 0;
}

// Its release, when it comes, finds nothing held.
void Input::dropMousePress() { mouseDown_[0] = mouseHeld_[0] = mouseUp_[0] = false; }

void Input::dropTouch(int fingerId) {
    // Its later moves and its end find no touch and are ignored.
    touches_.erase(
        std::remove_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == fingerId; }),
        touches_.end());
}

void Input::takePresses(const std::function<bool(Vector2)>& claims) {
    // The pointer is tested where it stands after all the frame's events, which may differ from
    // where the button went down.
    if (mouseDown_[0] && claims(pointer_)) dropMousePress();
    // Walks the saved ids because dropTouch erases from touches_, which would invalidate iterators
    // of a loop over that vector.
    for (int id : touchesBegun_) {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == id; });
        if (it != touches_.end() && claims(it->position)) dropTouch(id);
    }
    touchesBegun_.clear();
}

// Releases pass: a key or a finger let go under the overlay must not stay held in the game.
void Input::withholdFrame() {
    // Tests the down edge, so keys held from earlier frames keep their state. Clearing up_ as well
    // makes a press and release within this frame vanish together.
    for (size_t i = 0; i < down_.size(); ++i)
        if (down_[i]) down_[i] = held_[i] = up_[i] = false;
    for (size_t i = 0; i < padDown_.size(); ++i)
        if (padDown_[i]) padDown_[i] = padHeld_[i] = padUp_[i] = false;
    for (size_t b = 0; b < mouseDown_.size(); ++b)
        if (mouseDown_[b]) mouseDown_[b] = mouseHeld_[b] = mouseUp_[b] = false;
    for (int id : touchesBegun_) dropTouch(id);
    touchesBegun_.clear();
    // Lasts until the next beginFrame resets it.
    navigationHeld_ = true;
}

// Opposite keys cancel to 0, while a key and its alternate held together still count once, giving
// 1 and not 2.
float Input::keyTarget(const SmoothAxis& a) const {
    float t = 0.0f;
    if (key(a.negative) || key(a.negativeAlt)) t -= 1.0f;
    if (key(a.positive) || key(a.positiveAlt)) t += 1.0f;
    return t;
}

float Input::axis(std::string_view name) const {
    float keyValue = 0.0f;
    if (name == "Horizontal")
        keyValue = horizontal_.value;
    else if (name == "Vertical")
        keyValue = vertical_.value;
    else if (name == "Mouse X")
        return math::clamp(pointerDelta_.x * kMouseAxisScale, -1.0f, 1.0f);
    else if (name == "Mouse Y")
        return math::clamp(pointerDelta_.y * kMouseAxisScale, -1.0f, 1.0f);
    // Names without keys, such as the triggers, reach this with a key value of 0.
    auto it = controller_.find(name);
    const float pad = it != controller_.end() ? it->second : 0.0f;
    // The stronger source wins instead of adding up: pad -0.8 against key 0.5 gives -0.8. On equal
    // strength the keys win.
    return std::fabs(pad) > std::fabs(keyValue) ? pad : keyValue;
}

// An axis that was never set, or was cleared by releaseAll, reads as 0.
float Input::controllerAxis(std::string_view name) const {
    auto it = controller_.find(name);
    return it != controller_.end() ? it->second : 0.0f;
}

// Mouse buttons and touches do not count here; a trigger does, through the edge updateTriggers
// sets.
bool Input::anyPressThisFrame() const {
    return std::find(down_.begin(), down_.end(), true) != down_.end() ||
           std::find(padDown_.begin(), padDown_.end(), true) != padDown_.end();
}

// Reads the held keys directly, so they give -1, 0 or 1 with no smoothing. Names other than the
// two key axes get the same result as axis().
float Input::axisRaw(std::string_view name) const {
    float keyValue = 0.0f;
    if (name == "Horizontal")
        keyValue = keyTarget(horizontal_);
    else if (name == "Vertical")
        keyValue = keyTarget(vertical_);
    else
        return axis(name);
    auto it = controller_.find(name);
    const float pad = it != controller_.end() ? it->second : 0.0f;
    return std::fabs(pad) > std::fabs(keyValue) ? pad : keyValue;
}

}  // namespace kb
