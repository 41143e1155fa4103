#pragma once
// The sound section of the settings screen: master, music and effects levels on three sliders.
#include "game/SettingsSection.h"
#include "game/SoundLevels.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Slider.h"

class AudioSettings : public SettingsSection {
public:
    kb::Handle<kb::Slider> masterSlider, musicSlider, effectsSlider;

    // 0..1 each, stored and applied to the sounds of the scene.
    void SetMaster(float level);
    void SetMusic(float level);
    void SetEffects(float level);

    void refresh() override;
    void onFirstFrame() override { refresh(); }
    static void describe(kb::TypeBuilder<AudioSettings>& t);

private:
    void set(SoundChannel channel, float level);
};
