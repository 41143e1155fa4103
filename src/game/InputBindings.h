#pragma once
// The player's controls: which key and which game-controller button or trigger does each driving and pause
// action, kept in the preference store ("Bind_Key_<action>" and "Bind_Pad_<action>", the key's or button's name as
// text). A key or button name the store holds that names nothing falls back to the default with one warning. The
// triggers (throttle and brake by default) drive as far as they are pulled. The arrow keys always steer and drive
// too, Escape always pauses, and menus always take Return / Space and the pad's A to press, Escape and the pad's B
// to go back.
#include <array>
#include <string>
#include <string_view>

#include "platform/Input.h"
#include "platform/PreferenceStore.h"

namespace kb {
class World;
}

enum class PlayerAction { Throttle, Reverse, SteerLeft, SteerRight, Brake, Boost, Reset, View, Pause, Lights, Count };

class InputBindings {
public:
    struct Binding {
        kb::Key key;
        kb::PadButton pad;
    };
    static constexpr int kActionCount = static_cast<int>(PlayerAction::Count);

    // "Throttle", "Reverse", ...: the name in the store's keys.
    static std::string_view actionName(PlayerAction action);
    // What the settings screen calls it: "Accelerate", "Hand brake", ...
    static std::string_view actionLabel(PlayerAction action);
    static Binding defaults(PlayerAction action);
    static std::string keyEntry(PlayerAction action);  // "Bind_Key_Throttle"
    static std::string padEntry(PlayerAction action);  // "Bind_Pad_Throttle"

    // The bindings the store holds (defaults where it holds none or a bad one).
    static InputBindings load(kb::PreferenceStore& store);
    // The world's bindings, read from its store once and applied to its input's axes; changes made through the
    // reference are stored and seen by every reader.
    static InputBindings& of(kb::World& world);

    kb::Key key(PlayerAction action) const { return at(action).key; }
    kb::PadButton pad(PlayerAction action) const { return at(action).pad; }
    // Binds and stores; an action that had this key (or button) before takes the one `action` gave up, so no
    // key ever does two actions.
    void setKey(kb::PreferenceStore& store, PlayerAction action, kb::Key key);
    void setPad(kb::PreferenceStore& store, PlayerAction action, kb::PadButton button);
    // Every action back to its default, stored.
    void reset(kb::PreferenceStore& store);

    bool held(const kb::Input& input, PlayerAction action) const;
    bool pressed(const kb::Input& input, PlayerAction action) const;
    // Points the input's "Horizontal" and "Vertical" axes at the bound keys (the arrows stay the alternates).
    void applyAxes(kb::Input& input) const;

private:
    Binding& at(PlayerAction a) { return bindings_[static_cast<size_t>(a)]; }
    const Binding& at(PlayerAction a) const { return bindings_[static_cast<size_t>(a)]; }
    void store(kb::PreferenceStore& store, PlayerAction action) const;
    // setKey and setPad, for the binding's `field`.
    template <class T>
    void bind(kb::PreferenceStore& store, PlayerAction action, T Binding::*field, T value);
    std::array<Binding, static_cast<size_t>(PlayerAction::Count)> bindings_{};
};
