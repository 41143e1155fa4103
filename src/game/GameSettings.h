#pragma once
// The settings screen: one panel with a tab per section (sound, controls, display, and any section a scene adds),
// one section shown at a time, and resetting the progress after a confirmation. Every scene carries one, also
// those without the panel, so the stored sound levels and display mode reach every scene. Escape or the pad's B
// closes what is open (the confirmation first).
#include <vector>

#include "game/SoundLevels.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Image.h"

class SettingsSection;

class GameSettings : public kb::Component {
public:
    kb::Handle<kb::GameObject> settingsPanel;
    kb::Handle<kb::GameObject> confirmPanel;
    // Section root objects (each carries a SettingsSection) and their tab buttons, in the same order.
    std::vector<kb::Handle<kb::GameObject>> sections;
    std::vector<kb::Handle<kb::Image>> tabs;

    // The settings of the running scene (none when it has no settings object).
    static GameSettings* of(kb::World& world);
    bool isOpen() const;
    // Whether Escape or B closed something of the settings this frame (so it is not also the pause key).
    bool backTakenThisFrame() const;

    void Open();
    void Close();
    void ShowSection(int index);
    // The master level (0..1), stored and applied to every sound of the scene.
    void SetVolume(float volume);
    void ToggleFullscreen();
    void AskReset();
    void CancelReset();
    // Writes every progress key back to what a fresh install reads (the ads switch is kept) and reloads the scene.
    void ConfirmReset();
    // The stored sound levels, applied to every source of the scene.
    void applySound() { sound_.apply(world()); }

    void onFirstFrame() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<GameSettings>& t);

private:
    SettingsSection* section(int index) const;
    SoundLevels sound_;
    int shown_ = 0;
    float soundCheck_ = 0.0f;
    long long backFrame_ = -1;
};
