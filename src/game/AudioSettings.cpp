/*
 * Moves the sound levels between three sliders and the store behind SoundLevels: a slider's setter
 * stores its level and applies it to the scene, and refresh() reads the stored levels back into
 * the sliders.
 */
#include "game/AudioSettings.h"

#include "game/GameSettings.h"
#include "platform/World.h"

void AudioSettings::set(SoundChannel channel, float level) {
    SoundLevels::store(world(), channel, level);
    // The level is stored even when the world has no GameSettings; only applying it is skipped
    // then.
    if (GameSettings* g = GameSettings::of(world())) g->applySound();
}

void AudioSettings::SetMaster(float level) { set(SoundChannel::Master, level); }
void AudioSettings::SetMusic(float level) { set(SoundChannel::Music, level); }
void AudioSettings::SetEffects(float level) { set(SoundChannel::Effects, level); }

// A slider set to the stored level calls its setter with that same level: storing it again changes nothing.
void AudioSettings::refresh() {
    // Each handle is checked on its own, so a screen with fewer sliders still refreshes the ones
    // it has.
    if (kb::Slider* s = masterSlider.get()) s->setValue(SoundLevels::stored(world(), SoundChannel::Master));
    if (kb::Slider* s = musicSlider.get()) s->setValue(SoundLevels::stored(world(), SoundChannel::Music));
    if (kb::Slider* s = effectsSlider.get()) s->setValue(SoundLevels::stored(world(), SoundChannel::Effects));
}

void AudioSettings::describe(kb::TypeBuilder<AudioSettings>& t) {
    t.field("masterSlider", &AudioSettings::masterSlider)
        .field("musicSlider", &AudioSettings::musicSlider)
        .field("effectsSlider", &AudioSettings::effectsSlider)
        .method("SetMaster", &AudioSettings::SetMaster)
        .method("SetMusic", &AudioSettings::SetMusic)
        .method("SetEffects", &AudioSettings::SetEffects);
}
