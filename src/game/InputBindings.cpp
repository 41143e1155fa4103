/*
 * Maps player actions to a key and a pad button, starting from a table of defaults and overlaying
 * what the preference store holds. The world keeps one shared set, made on the first call to of(),
 * and gameplay code asks it whether an action is held or was just pressed. Changes go through
 * bind() or reset(), which store them at once but leave the input's axes alone, so a caller that
 * changes a steering or driving key must call applyAxes() afterwards.
 */
#include "game/InputBindings.h"

#include <memory>

#include "platform/Log.h"
#include "platform/StoredValues.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

namespace {
using kb::Key;
using kb::PadButton;

struct ActionInfo {
    std::string_view name, label;
    Key key;
    PadButton pad;
};

// The left stick steers and drives beside these; the triggers press as far as they are pulled.
constexpr ActionInfo kActions[] = {
    {"Throttle", "Accelerate", Key::W, PadButton::RightTrigger},
    {"Reverse", "Brake / reverse", Key::S, PadButton::LeftTrigger},
    {"SteerLeft", "Steer left", Key::A, PadButton::DPadLeft},
    {"SteerRight", "Steer right", Key::D, PadButton::DPadRight},
    {"Brake", "Hand brake", Key::Space, PadButton::X},
    {"Boost", "Boost", Key::LeftShift, PadButton::A},
    {"Reset", "Reset car", Key::G, PadButton::Y},
    {"View", "Switch view", Key::C, PadButton::Back},
    {"Pause", "Pause", Key::P, PadButton::Start},
    {"Lights", "Police lights", Key::L, PadButton::RightStick},
};
// Catches a missing or extra row but not a wrong order: rows must follow PlayerAction, since
// info() indexes by the enum's value.
static_assert(std::size(kActions) == static_cast<size_t>(PlayerAction::Count));

const ActionInfo& info(PlayerAction a) { return kActions[static_cast<size_t>(a)]; }
}  // namespace

std::string_view InputBindings::actionName(PlayerAction action) { return info(action).name; }
std::string_view InputBindings::actionLabel(PlayerAction action) { return info(action).label; }
InputBindings::Binding InputBindings::defaults(PlayerAction action) { return {info(action).key, info(action).pad}; }
// The action's name is part of the entry, so renaming one in the table orphans the bindings
// players have stored.
std::string InputBindings::keyEntry(PlayerAction action) { return "Bind_Key_" + std::string(actionName(action)); }
std::string InputBindings::padEntry(PlayerAction action) { return "Bind_Pad_" + std::string(actionName(action)); }

InputBindings InputBindings::load(kb::PreferenceStore& store) {
    InputBindings b;
    for (int i = 0; i < kActionCount; ++i) {
        const auto a = static_cast<PlayerAction>(i);
        // Set first, so a key or button that is absent or unreadable keeps its default while the
        // other half still loads.
        b.at(a) = defaults(a);
        const std::string keyText = store.getString(keyEntry(a));
        if (!keyText.empty()) {
            if (auto k = kb::keyFromName(keyText))
                b.at(a).key = *k;
            else
                kb::stored::warnOnce(keyEntry(a), keyText, "names no key", kb::keyName(b.at(a).key));
        }
        const std::string padText = store.getString(padEntry(a));
        if (!padText.empty()) {
            if (auto p = kb::padButtonFromName(padText))
                b.at(a).pad = *p;
            else
                kb::stored::warnOnce(padEntry(a), padText, "names no controller button",
                                     kb::padButtonName(b.at(a).pad));
        }
    }
    return b;
}

// The axes are set only when the set is first made; later calls just return it.
InputBindings& InputBindings::of(kb::World& world) {
    if (InputBindings* b = world.service<InputBindings>()) return *b;
    auto b = std::make_shared<InputBindings>(load(ProgressKeys::store(world)));
    b->applyAxes(world.input());
    world.setService<InputBindings>(b);
    return *b;
}

void InputBindings::store(kb::PreferenceStore& s, PlayerAction a) const {
    s.setString(keyEntry(a), std::string(kb::keyName(key(a))));
    s.setString(padEntry(a), std::string(kb::padButtonName(pad(a))));
}

// Swaps rather than refuses. With the hand brake on Space and boost on LeftShift, giving the hand
// brake LeftShift moves boost to Space. The member pointer picks key or pad, so both follow the
// same rule.
template <class T>
void InputBindings::bind(kb::PreferenceStore& s, PlayerAction action, T Binding::*field, T value) {
    // Read before anything changes, as it is what the displaced action receives.
    const T old = at(action).*field;
    for (int i = 0; i < kActionCount; ++i) {
        const auto other = static_cast<PlayerAction>(i);
        if (other != action && at(other).*field == value) {
            at(other).*field = old;
            // The displaced action is stored too, or the next load would find both on the same
            // key.
            store(s, other);
        }
    }
    at(action).*field = value;
    store(s, action);
}

void InputBindings::setKey(kb::PreferenceStore& s, PlayerAction action, Key k) { bind(s, action, &Binding::key, k); }

void InputBindings::setPad(kb::PreferenceStore& s, PlayerAction action, PadButton p) {
    bind(s, action, &Binding::pad, p);
}

// Writes the defaults out instead of clearing the entries. No swapping is needed, since no two
// defaults share a key or button.
void InputBindings::reset(kb::PreferenceStore& s) {
    for (int i = 0; i < kActionCount; ++i) {
        const auto a = static_cast<PlayerAction>(i);
        at(a) = defaults(a);
        store(s, a);
    }
}

bool InputBindings::held(const kb::Input& input, PlayerAction a) const {
    return input.key(key(a)) || input.padButton(pad(a));
}

bool InputBindings::pressed(const kb::Input& input, PlayerAction a) const {
    return input.keyDown(key(a)) || input.padButtonDown(pad(a));
}

// The negative key comes before the positive one: driving code reads Vertical above zero as
// throttle and below as reverse, so swapping them would invert the controls.
void InputBindings::applyAxes(kb::Input& input) const {
    input.setAxisKeys("Horizontal", key(PlayerAction::SteerLeft), key(PlayerAction::SteerRight), Key::LeftArrow,
                      Key::RightArrow);
    input.setAxisKeys("Vertical", key(PlayerAction::Reverse), key(PlayerAction::Throttle), Key::DownArrow,
                      Key::UpArrow);
}
