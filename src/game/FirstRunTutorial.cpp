/*
 * Walks a new player through the steps in TutorialStep order, judging each by the state of the car
 * and not by raw keys. Each frame onFrame first decides whether the tutorial may show at all, then
 * handles a skip, then either counts down the praise or tests the current step, and last draws the
 * step for the device in use. step_ and praise_ hold the progress and survive a pause, while
 * finished_ ends all of it and is loaded from and saved to the preference store. show() and
 * showRings() index tables by step_, so step_ must stay below Count when they do.
 */
#include "game/FirstRunTutorial.h"

#include <cmath>
#include <string>

#include "game/InputBindings.h"
#include "game/InputGlyphs.h"
#include "game/LevelTimer.h"
#include "game/PauseMenu.h"
#include "platform/DriveInput.h"
#include "platform/PreferenceStore.h"
#include "platform/StoredValues.h"
#include "platform/World.h"
#include "platform/ui/UiRect.h"
#include "progress/ProgressKeys.h"
#include "vehicle/VehicleCamera.h"

namespace {

constexpr float kPraiseSeconds = 0.8f;  // "Good!" stays this long before the next step
constexpr int kStepCount = static_cast<int>(TutorialStep::Count);
const kb::Color kPromptColour{1, 1, 1, 1};
const kb::Color kPraiseColour{0.35f, 0.9f, 0.4f, 1};

// One step's wording for each kind of device, and the actions whose current bindings the badges
// draw. Where `two` is false, `second` merely repeats `first` and is not drawn.
struct StepText {
    const char* keys;   // with key caps below
    const char* pad;    // with pad glyphs below
    const char* touch;  // with rings round the on-screen controls
    PlayerAction first, second;
    bool two;  // the second badge too
};
// In TutorialStep order.
const StepText kSteps[] = {
    {"Steer: hold one of these (or the arrows)", "Steer: the left stick, or one of these", "Steer: hold < or >",
     PlayerAction::SteerLeft, PlayerAction::SteerRight, true},
    {"Accelerate: hold", "Accelerate: pull or hold", "Accelerate: hold GO", PlayerAction::Throttle,
     PlayerAction::Throttle, false},
    {"Brake (and reverse once stopped): hold", "Brake (and reverse once stopped): pull or hold",
     "Brake (and reverse once stopped): hold REV", PlayerAction::Reverse, PlayerAction::Reverse, false},
    {"Boost on a straight: hold", "Boost on a straight: hold", "Boost on a straight: hold BOOST", PlayerAction::Boost,
     PlayerAction::Boost, false},
    {"Stuck or upside down? Back on the wheels:", "Stuck or upside down? Back on the wheels:",
     "Stuck or upside down? Back on the wheels: tap RESET", PlayerAction::Reset, PlayerAction::Reset, false},
};
// show() indexes kSteps by the step's value, so a step added without a row stops the build here.
// Only the number of rows is checked, not their order.
static_assert(std::size(kSteps) == static_cast<size_t>(TutorialStep::Count));

// The rings of each step, as indices into `rings`: steer has two.
struct StepRings {
    int first, second;
};
// Indexed by TutorialStep like kSteps, so a new step needs its row at the same position. -1 equals
// no ring index and so means no ring: {2, -1} lights ring 2 alone.
const StepRings kRings[] = {{0, 1}, {2, -1}, {3, -1}, {4, -1}, {5, -1}};

// isKey picks which of the two inputs is compared; the other argument is ignored.
bool boundToAnAction(const InputBindings& b, kb::Key key, kb::PadButton pad, bool isKey) {
    for (int i = 0; i < InputBindings::kActionCount; ++i) {
        const auto a = static_cast<PlayerAction>(i);
        if (isKey ? b.key(a) == key : b.pad(a) == pad) return true;
    }
    return false;
}

}  // namespace

bool FirstRunTutorial::done(kb::PreferenceStore& store) {
    const std::string v = store.getString(kDoneKey);
    if (v == "1") return true;
    // An empty value means nothing was stored yet and passes silently. Any other unknown text is
    // reported, and the tutorial shows.
    if (!v.empty() && v != "0") kb::stored::warnOnce(kDoneKey, v, "is neither 1 nor 0", "0 (the tutorial shows)");
    return false;
}

void FirstRunTutorial::onFirstFrame() {
    setShown(false);
    showRings(kb::InputDevice::Keyboard);  // no rings
    finished_ = done(ProgressKeys::store(world()));
}

void FirstRunTutorial::setShown(bool shown) {
    // onFrame calls this every frame, so the panel is switched only when its state really changes.
    if (kb::GameObject* p = panel.get(); p && p->activeSelf() != shown) p->setActive(shown);
}

void FirstRunTutorial::Skip() {
    // Reached from the scene's SKIP button as well as from skipPressed(); once finished, nothing
    // is stored again.
    if (!finished_) finish();
}

void FirstRunTutorial::finish() {
    finished_ = true;
    ProgressKeys::store(world()).setString(kDoneKey, "1");
    setShown(false);
    showRings(kb::InputDevice::Keyboard);
}

// Tab and B count only while no action uses them; otherwise a player who drives with Tab would end
// the tutorial by driving.
bool FirstRunTutorial::skipPressed() {
    const kb::Input& in = world().input();
    const InputBindings& b = InputBindings::of(world());
    return (in.keyDown(kb::Key::Tab) && !boundToAnAction(b, kb::Key::Tab, kb::PadButton::B, true)) ||
           (in.padButtonDown(kb::PadButton::B) && !boundToAnAction(b, kb::Key::Tab, kb::PadButton::B, false));
}

// Analogue inputs must pass the halfway mark, so a stick resting at 0.2 completes nothing.
// Steering counts to either side through the absolute value. Reset is the exception that reads the
// camera's restTime. Without a DriveInput no step completes.
bool FirstRunTutorial::stepDone(const VehicleCamera& camera) const {
    const kb::DriveInput* d = camera.driveInput();
    if (!d) return false;
    switch (step_) {
        case TutorialStep::Steer: return std::fabs(d->steerInput) >= 0.5f;
        case TutorialStep::Throttle: return d->throttleForward >= 0.5f;
        case TutorialStep::Brake: return d->throttleReverse >= 0.5f || d->handBrakeHeld;
        case TutorialStep::Boost: return d->boostHeld;
        case TutorialStep::Reset: return camera.restTime > 0.0f;
        case TutorialStep::Count: break;
    }
    return false;
}

// Redrawn every frame while a step waits, so a change of device or key binding appears at once. It
// also restores the prompt's colour and the badges that "Good!" changed.
void FirstRunTutorial::show(kb::InputDevice device) {
    const StepText& s = kSteps[static_cast<size_t>(step_)];
    if (kb::Text* t = stepText.get())
        t->setText("TUTORIAL  " + std::to_string(static_cast<int>(step_) + 1) + " OF " + std::to_string(kStepCount));
    if (kb::Text* t = prompt.get()) {
        t->setText(device == kb::InputDevice::Touch ? s.touch : device == kb::InputDevice::Keyboard ? s.keys : s.pad);
        t->color = kPromptColour;
    }
    const InputBindings& b = InputBindings::of(world());
    for (size_t i = 0; i < badges.size(); ++i) {
        kb::Image* badge = badges[i].get();
        if (!badge) continue;
        // Touch shows no badges, since the rings take their place. Badges past the second stay
        // hidden for every device.
        const bool shown = device != kb::InputDevice::Touch && (i == 0 || (i == 1 && s.two));
        if (badge->gameObject().activeSelf() != shown) badge->gameObject().setActive(shown);
        if (!shown) continue;
        // one badge in the middle, two side by side
        if (auto* r = badge->gameObject().getComponent<kb::UiRect>()) {
            // Half a badge plus 10 units: at a width of 80 the two centres sit at -50 and 50,
            // which leaves a gap of 20 between them.
            const float half = r->sizeDelta.x / 2.0f + 10.0f;
            r->anchoredPosition.x = !s.two ? 0.0f : i == 0 ? -half : half;
        }
        const PlayerAction a = i == 0 ? s.first : s.second;
        // The label list may be shorter than the badge list; such a badge is drawn with a null
        // label.
        kb::Text* label = i < badgeLabels.size() ? badgeLabels[i].get() : nullptr;
        if (device == kb::InputDevice::Keyboard)
            input_glyphs::showKey(badge, label, b.key(a));
        else
            input_glyphs::showPad(badge, label, b.pad(a));
    }
    if (kb::Text* t = skipHint.get()) {
        // The hint uses the same binding test as skipPressed(), so it names a shortcut only when
        // that shortcut works. On touch it stays empty.
        const bool keys =
            device == kb::InputDevice::Keyboard && !boundToAnAction(b, kb::Key::Tab, kb::PadButton::B, true);
        const bool pad =
            device == kb::InputDevice::Controller && !boundToAnAction(b, kb::Key::Tab, kb::PadButton::B, false);
        t->setText(keys ? "Tab skips" : pad ? "B skips" : "");
    }
}

// Only for touches: the rings of the step round its on-screen controls, pulsing.
void FirstRunTutorial::showRings(kb::InputDevice device) {
    // Testing finished_ and Count here keeps the table lookup in range. With any device but Touch
    // both indices become -1 and every ring is hidden, which is why callers pass Keyboard to clear
    // them.
    const bool touch = device == kb::InputDevice::Touch && !finished_ && step_ != TutorialStep::Count;
    const StepRings r = touch ? kRings[static_cast<size_t>(step_)] : StepRings{-1, -1};
    // The scale swings between 0.92 and 1.08, about once a second (a sine at 6 radians a second).
    const float pulse = 1.0f + 0.08f * std::sin(static_cast<float>(world().time().time()) * 6.0f);
    for (size_t i = 0; i < rings.size(); ++i) {
        kb::GameObject* ring = rings[i].get();
        if (!ring) continue;
        const bool shown = static_cast<int>(i) == r.first || static_cast<int>(i) == r.second;
        if (ring->activeSelf() != shown) ring->setActive(shown);
        if (shown) ring->transform().setLocalScale({pulse, pulse, 1.0f});
    }
}

void FirstRunTutorial::onFrame() {
    if (finished_) return;
    // Both lookups repeat each frame until they succeed, so the camera or the timer may appear
    // after this component.
    if (!camera_) camera_ = kb::Handle<VehicleCamera>(world().findFirst<VehicleCamera>());
    if (!timer_) timer_ = kb::Handle<LevelTimer>(LevelTimer::of(world()));
    VehicleCamera* camera = camera_.get();
    const LevelTimer* timer = timer_.get();
    // Outside the race or while paused only the display goes away; step_ and praise_ stay, so the
    // same step comes back.
    const bool on = camera && camera->target && timer && timer->racing() && !PauseMenu::paused(world());
    setShown(on);
    if (!on) {
        showRings(kb::InputDevice::Keyboard);
        return;
    }
    // Tested before the praise, so a skip also works while "Good!" is on screen.
    if (skipPressed()) {
        Skip();
        return;
    }
    // While time is left the method returns early, keeping "Good!" in place and ignoring input.
    // When it runs out, the next step is drawn in this same frame.
    if (praise_ > 0.0f) {
        praise_ -= world().time().deltaTime();
        if (praise_ > 0.0f) return;
        step_ = static_cast<TutorialStep>(static_cast<int>(step_) + 1);
        // After Reset (4) the step becomes 5, which is Count: finish() must run before anything
        // indexes a table with it.
        if (step_ == TutorialStep::Count) {
            finish();
            return;
        }
    } else if (stepDone(*camera)) {
        praise_ = kPraiseSeconds;
        if (kb::Text* t = prompt.get()) {
            t->setText("Good!");
            t->color = kPraiseColour;
        }
        for (const auto& badge : badges)
            if (kb::Image* i = badge.get()) i->gameObject().setActive(false);
        showRings(kb::InputDevice::Keyboard);
        return;
    }
    const kb::InputDevice device = world().input().lastDevice();
    show(device);
    showRings(device);
}

void FirstRunTutorial::describe(kb::TypeBuilder<FirstRunTutorial>& t) {
    t.field("panel", &FirstRunTutorial::panel)
        .field("stepText", &FirstRunTutorial::stepText)
        .field("prompt", &FirstRunTutorial::prompt)
        .field("skipHint", &FirstRunTutorial::skipHint)
        .field("badges", &FirstRunTutorial::badges)
        .field("badgeLabels", &FirstRunTutorial::badgeLabels)
        .field("rings", &FirstRunTutorial::rings)
        .method("Skip", &FirstRunTutorial::Skip);
}
