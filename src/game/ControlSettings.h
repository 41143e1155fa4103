#pragma once
// The controls section of the settings screen: a page per device (keyboard, controller, touch), opened at the
// device last used. The keyboard and controller pages have a row per player action with its key or its
// controller button (drawn as the pad's glyph); pressing a row's box waits for the next key (or controller button
// or trigger) and binds it; Escape stops waiting and keeps the old one. Bindings are kept in the store
// (InputBindings). The touch page shows the on-screen controls.
#include <vector>

#include "game/InputBindings.h"
#include "game/SettingsSection.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class ControlSettings : public SettingsSection {
public:
    // One label per action, in PlayerAction order.
    std::vector<kb::Handle<kb::Text>> keyLabels;
    std::vector<kb::Handle<kb::Text>> padLabels;
    std::vector<kb::Handle<kb::Image>> padBadges;  // the glyphs' badges, as padLabels
    // The device pages and their buttons, in InputDevice order: keyboard, controller, touch.
    std::vector<kb::Handle<kb::GameObject>> pages;
    std::vector<kb::Handle<kb::Image>> deviceTabs;
    kb::Handle<kb::GameObject> defaults;  // DEFAULTS: not on the touch page, which binds nothing
    kb::Handle<kb::Text> hint;

    void ShowDevice(int page);
    int shownDevice() const { return device_; }

    void RebindKey(int action);
    void RebindPad(int action);
    void ResetControls();

    bool capturesInput() const override { return waiting_ >= 0 || justBound_; }
    void refresh() override;
    void onFirstFrame() override { refresh(); }
    // Shown again: the next refresh opens the page of the device last used.
    void onEnabled() override { device_ = -1; }
    void onFrame() override;
    static void describe(kb::TypeBuilder<ControlSettings>& t);

private:
    void wait(int action, bool pad);
    void showPage();
    int waiting_ = -1;  // the action waiting for a key or button, or -1
    int device_ = -1;   // the page shown; -1 until the section is first shown
    bool waitingPad_ = false;
    bool justBound_ = false;  // the frame of the press that bound: that press is not also a menu action
};
