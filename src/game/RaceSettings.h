#pragma once
// The race section of the settings screen: whether the best run's ghost is drawn (BestRun::ghostShown), applied
// at once to a level that is running (from the pause menu).
#include "game/SettingsSection.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Text.h"

class RaceSettings : public SettingsSection {
public:
    kb::Handle<kb::Text> ghostLabel;

    void ToggleGhost();
    void refresh() override;
    void onFirstFrame() override { refresh(); }
    static void describe(kb::TypeBuilder<RaceSettings>& t);
};
