#include "game/ControlSettings.h"

#include <string>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

void ControlSettings::wait(int action, bool pad) {
    if (action < 0 || action >= InputBindings::kActionCount) {
        kb::log::warning("\"" + gameObject().name() + "\": ControlSettings has no action " + std::to_string(action));
        return;
    }
    waiting_ = action;
    waitingPad_ = pad;
    refresh();
}

void ControlSettings::RebindKey(int action) { wait(action, false); }
void ControlSettings::RebindPad(int action) { wait(action, true); }

void ControlSettings::ResetControls() {
    InputBindings& b = InputBindings::of(world());
    b.reset(ProgressKeys::store(world()));
    b.applyAxes(world().input());
    waiting_ = -1;
    refresh();
}

void ControlSettings::onFrame() {
    if (justBound_) world().input().holdNavigation();
    justBound_ = false;
    if (waiting_ < 0) return;
    world().input().holdNavigation();
    const kb::Input& in = world().input();
    const auto action = static_cast<PlayerAction>(waiting_);
    kb::PreferenceStore& store = ProgressKeys::store(world());
    if (in.keyDown(kb::Key::Escape)) {
        waiting_ = -1;
        justBound_ = true;
        refresh();
        return;
    }
    InputBindings& b = InputBindings::of(world());
    bool bound = false;
    if (!waitingPad_) {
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
    const InputBindings& b = InputBindings::of(world());
    for (int i = 0; i < InputBindings::kActionCount; ++i) {
        const auto a = static_cast<PlayerAction>(i);
        const bool waitKey = waiting_ == i && !waitingPad_, waitPad = waiting_ == i && waitingPad_;
        if (i < static_cast<int>(keyLabels.size()))
            if (kb::Text* t = keyLabels[static_cast<size_t>(i)].get())
                t->text = waitKey ? "press a key" : std::string(kb::keyName(b.key(a)));
        if (i < static_cast<int>(padLabels.size()))
            if (kb::Text* t = padLabels[static_cast<size_t>(i)].get())
                t->text = waitPad ? "press a button" : std::string(kb::padButtonName(b.pad(a)));
    }
    if (kb::Text* h = hint.get())
        h->text = waiting_ >= 0 ? "Escape keeps the old one" : "Arrows always steer; Escape always pauses";
}

void ControlSettings::describe(kb::TypeBuilder<ControlSettings>& t) {
    t.field("keyLabels", &ControlSettings::keyLabels)
        .field("padLabels", &ControlSettings::padLabels)
        .field("hint", &ControlSettings::hint)
        .method("RebindKey", &ControlSettings::RebindKey)
        .method("RebindPad", &ControlSettings::RebindPad)
        .method("ResetControls", &ControlSettings::ResetControls);
}
