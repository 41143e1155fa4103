#pragma once
// The graphics section of the settings screen: the quality preset (Low, Medium, High, Auto), the frame budget
// Auto holds (60 or 30 frames a second), the 3D render scale (set by hand when the preset is not Auto, shown as
// Auto has it otherwise) and vsync. Everything is kept in the world's graphics settings and applied at once.
#include "game/SettingsSection.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Text.h"

class QualitySettings : public SettingsSection {
public:
    kb::Handle<kb::Text> presetLabel, budgetLabel, scaleLabel, vsyncLabel;

    void NextPreset();
    void PreviousPreset();
    void ToggleBudget();
    void ScaleUp();
    void ScaleDown();
    void ToggleVsync();

    void refresh() override;
    void onFirstFrame() override { refresh(); }
    // Auto moves the scale as it goes: the label follows while the section is shown.
    void onFrame() override;
    static void describe(kb::TypeBuilder<QualitySettings>& t);

private:
    void stepPreset(int step);
    void stepScale(float step);
};
