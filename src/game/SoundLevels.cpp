/*
 * Reads and writes the stored levels and sets the volume of each sound source from them. apply
 * remembers a source's own volume the first time it meets it, so the same SoundLevels object has
 * to serve later calls. store only writes; the change is heard after the next apply.
 */
#include "game/SoundLevels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/GameObject.h"
#include "platform/StoredValues.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

std::string_view SoundLevels::key(SoundChannel channel) {
    switch (channel) {
        case SoundChannel::Music: return "Music_Volume";
        case SoundChannel::Effects: return "Effects_Volume";
        case SoundChannel::Master: break;
    }
    return "Sound_Volume";
}

float SoundLevels::stored(kb::World& world, SoundChannel channel) {
    const std::string text = ProgressKeys::store(world).getString(key(channel));
    if (text.empty()) return 1.0f;
    const std::optional<float> v = kb::stored::number(text);
    // NaN fails both comparisons and so counts as damaged too.
    if (v && *v >= 0.0f && *v <= 100.0f) return *v / 100.0f;
    // a damaged value: full volume rather than silence
    kb::stored::warnOnce(key(channel), text, v ? "is outside 0 to 100" : "is no volume", "100");
    return 1.0f;
}

void SoundLevels::store(kb::World& world, SoundChannel channel, float level) {
    // A level that is not finite becomes full volume, and 0.456 is stored as "46".
    level = std::clamp(std::isfinite(level) ? level : 1.0f, 0.0f, 1.0f);
    ProgressKeys::store(world).setString(key(channel), std::to_string(static_cast<int>(std::lround(level * 100))));
}

void SoundLevels::apply(kb::World& world) {
    const float master = stored(world, SoundChannel::Master);
    const float music = stored(world, SoundChannel::Music);
    const float effects = stored(world, SoundChannel::Effects);
    for (kb::AudioSource* a : world.findAll<kb::AudioSource>()) {
        auto it = std::find_if(sources_.begin(), sources_.end(), [&](const Source& s) { return s.source.get() == a; });
        if (it == sources_.end()) {
            // Must be read before setVolume below. Without the remembered value, each call would
            // scale the already scaled volume: 0.8 at half level would go to 0.4, then 0.2.
            sources_.push_back({kb::Handle<kb::AudioSource>(a), a->volume});
            it = sources_.end() - 1;
        }
        const bool isMusic = a->gameObject().getComponent<MusicTrack>() != nullptr;
        a->setVolume(it->baseVolume * master * (isMusic ? music : effects));
    }
}
