#pragma once
// The controls section of the settings screen: a row per player action with its key and its controller button.
// Pressing a row's key (or button) field waits for the next key (or controller button) and binds it; Escape
// stops waiting and keeps the old one. Bindings are kept in the store (InputBindings).
#include <vector>

#include "game/InputBindings.h"
#include "game/SettingsSection.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Text.h"

class ControlSettings : public SettingsSection {
public:
    // One label per action, in PlayerAction order.
    std::vector<kb::Handle<kb::Text>> keyLabels;
    std::vector<kb::Handle<kb::Text>> padLabels;
    kb::Handle<kb::Text> hint;

    void RebindKey(int action);
    void RebindPad(int action);
    void ResetControls();

    bool capturesInput() const override { return waiting_ >= 0 || justBound_; }
    void refresh() override;
    void onFirstFrame() override { refresh(); }
    void onFrame() override;
    static void describe(kb::TypeBuilder<ControlSettings>& t);

private:
    void wait(int action, bool pad);
    int waiting_ = -1;  // the action waiting for a key or button, or -1
    bool waitingPad_ = false;
    bool justBound_ = false;  // the frame of the press that bound: that press is not also a menu action
};
