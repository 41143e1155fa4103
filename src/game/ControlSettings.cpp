/*
 * Rebinding runs as a small state machine over several frames: a row's button calls wait, onFrame
 * then polls for a fresh press, stores it through InputBindings and ends the wait. State changes
 * finish with refresh, which redraws the pages, labels and hint from the bindings and the waiting
 * state, so nothing shown has to be updated separately. While a press is awaited, and for one
 * frame after, menu navigation is held back so that the same press does not also move or activate
 * the menu.
 */
#include "game/ControlSettings.h"

#include <algorithm>
#include <string>

#include "game/InputGlyphs.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

namespace {
const kb::Color kPageShown{0.98f, 0.72f, 0.12f, 1};
const kb::Color kPageHidden{0.3f, 0.32f, 0.38f, 0.92f};
// Indices into pages and deviceTabs, whose order in the scene has to match.
constexpr int kKeyboardPage = 0, kControllerPage = 1, kTouchPage = 2;

int pageOf(kb::InputDevice d) {
    switch (d) {
        case kb::InputDevice::Keyboard: return kKeyboardPage;
        case kb::InputDevice::Controller: return kControllerPage;
        case kb::InputDevice::Touch: break;
    }
    return kTouchPage;
}
}  // namespace

// Common entry for both kinds of rebinding. A second call replaces the action being waited for, so
// there is one wait at a time; an index out of range leaves the current wait as it was.
void ControlSettings::wait(int action, bool pad) {
    if (action < 0 || action >= InputBindings::kActionCount) {
        kb::log::warning("\"" + gameObject().name() + "\": ControlSettings has no action " + std::to_string(action));
        return;
    }
    waiting_ = action;
    waitingPad_ = pad;
    refresh();
}

void ControlSettings::ShowDevice(int page) {
    if (page < 0 || page >= static_cast<int>(pages.size())) {
        kb::log::warning("\"" + gameObject().name() + "\": ControlSettings has no page " + std::to_string(page));
        return;
    }
    device_ = page;
    // Changing page abandons a pending rebind, whose row may no longer be visible.
    waiting_ = -1;
    refresh();
}

void ControlSettings::showPage() {
    // setActive is called only on a real change, so a page that stays open is not switched again
    // by every refresh.
    for (size_t i = 0; i < pages.size(); ++i)
        if (kb::GameObject* g = pages[i].get(); g && g->activeSelf() != (static_cast<int>(i) == device_))
            g->setActive(static_cast<int>(i) == device_);
    for (size_t i = 0; i < deviceTabs.size(); ++i)
        if (kb::Image* t = deviceTabs[i].get()) t->color = static_cast<int>(i) == device_ ? kPageShown : kPageHidden;
    if (kb::GameObject* d = defaults.get()) d->setActive(device_ != kTouchPage);
}

void ControlSettings::RebindKey(int action) { wait(action, false); }
void ControlSettings::RebindPad(int action) { wait(action, true); }

void ControlSettings::ResetControls() {
    InputBindings& b = InputBindings::of(world());
    b.reset(ProgressKeys::store(world()));
    // The axes are set up from the bindings, so they have to be applied again after the reset, or
    // steering and driving would keep the old ones.
    b.applyAxes(world().input());
    waiting_ = -1;
    refresh();
}

void ControlSettings::onFrame() {
    // The frame after a binding or a cancel still holds navigation once. Until this point
    // justBound_ keeps capturesInput true although waiting_ is already -1.
    if (justBound_) world().input().holdNavigation();
    justBound_ = false;
    if (waiting_ < 0) return;
    world().input().holdNavigation();
    const kb::Input& in = world().input();
    const auto action = static_cast<PlayerAction>(waiting_);
    kb::PreferenceStore& store = ProgressKeys::store(world());
    // Tested before the scan, so Escape cancels a key or a pad wait and can never be bound here
    // itself.
    if (in.keyDown(kb::Key::Escape)) {
        waiting_ = -1;
        justBound_ = true;
        refresh();
        return;
    }
    InputBindings& b = InputBindings::of(world());
    bool bound = false;
    if (!waitingPad_) {
        // The scan stops at the first hit: if two keys go down in the same frame, the one with the
        // lower code is bound.
        for (int k = 0; k < static_cast<int>(kb::Key::Count) && !bound; ++k)
            if (in.keyDown(static_cast<kb::Key>(k))) {
                b.setKey(store, action, static_cast<kb::Key>(k));
                bound = true;
            }
    } else {
        for (int p = 0; p < static_cast<int>(kb::PadButton::Count) && !bound; ++p)
            if (in.padButtonDown(static_cast<kb::PadButton>(p))) {
                b.setPad(store, action, static_cast<kb::PadButton>(p));
                bound = true;
            }
    }
    if (!bound) return;
    b.applyAxes(world().input());
    waiting_ = -1;
    justBound_ = true;
    refresh();
}

void ControlSettings::refresh() {
    // Picks a page when none is chosen yet. The min handles scenes with fewer pages: touch is page
    // 2, but with two pages it becomes 1, and with none it stays -1, which matches no page.
    if (device_ < 0 || device_ >= static_cast<int>(pages.size()))
        device_ = std::min(pageOf(world().input().lastDevice()), static_cast<int>(pages.size()) - 1);
    showPage();
    const InputBindings& b = InputBindings::of(world());
    for (int i = 0; i < InputBindings::kActionCount; ++i) {
        const auto a = static_cast<PlayerAction>(i);
        const bool waitKey = waiting_ == i && !waitingPad_, waitPad = waiting_ == i && waitingPad_;
        if (i < static_cast<int>(keyLabels.size()))
            if (kb::Text* t = keyLabels[static_cast<size_t>(i)].get())
                t->text = waitKey ? "press a key" : input_glyphs::keyLabel(b.key(a));
        if (i < static_cast<int>(padLabels.size())) {
            kb::Text* t = padLabels[static_cast<size_t>(i)].get();
            kb::Image* badge =
                i < static_cast<int>(padBadges.size()) ? padBadges[static_cast<size_t>(i)].get() : nullptr;
            // The normal glyph is drawn first and the waiting look laid over it; in the other
            // order showPad could overwrite the prompt.
            input_glyphs::showPad(badge, t, b.pad(a));
            if (waitPad && t) t->text = "press a button";
            if (waitPad && badge) badge->color = kPageHidden;
        }
    }
    // Waiting takes precedence over the page's own hint, and the keyboard text is the fallback.
    if (kb::Text* h = hint.get())
        h->text = waiting_ >= 0                ? "Escape keeps the old one"
                  : device_ == kTouchPage      ? "Hold a control with a finger (or the mouse)"
                  : device_ == kControllerPage ? "The triggers press as far as they are pulled"
                                               : "The arrows always steer and drive; Escape always pauses";
}

void ControlSettings::describe(kb::TypeBuilder<ControlSettings>& t) {
    t.field("keyLabels", &ControlSettings::keyLabels)
        .field("padLabels", &ControlSettings::padLabels)
        .field("padBadges", &ControlSettings::padBadges)
        .field("pages", &ControlSettings::pages)
        .field("deviceTabs", &ControlSettings::deviceTabs)
        .field("defaults", &ControlSettings::defaults)
        .field("hint", &ControlSettings::hint)
        .method("ShowDevice", &ControlSettings::ShowDevice)
        .method("RebindKey", &ControlSettings::RebindKey)
        .method("RebindPad", &ControlSettings::RebindPad)
        .method("ResetControls", &ControlSettings::ResetControls);
}
