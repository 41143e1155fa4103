#pragma once
// The player's three sound levels and how they reach the sounds of a scene: every source plays at its own volume
// x the master level x the level of its channel (music for sources whose object carries a MusicTrack, effects
// for every other). The levels are texts "0".."100" under "Sound_Volume" (master), "Music_Volume" and
// "Effects_Volume"; never written reads as 100, and a text that is no number reads as 100 with one warning.
#include <string_view>
#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace kb {
class World;
}

// Marks the sound sources of its object as music.
class MusicTrack : public kb::Component {
public:
    static void describe(kb::TypeBuilder<MusicTrack>&) {}
};

enum class SoundChannel { Master, Music, Effects };

class SoundLevels {
public:
    static std::string_view key(SoundChannel channel);
    static float stored(kb::World& world, SoundChannel channel);  // 0..1
    static void store(kb::World& world, SoundChannel channel, float level);

    // Sets every source of the world to its level; a source seen for the first time keeps its volume as its own.
    void apply(kb::World& world);

private:
    struct Source {
        kb::Handle<kb::AudioSource> source;
        float baseVolume;
    };
    std::vector<Source> sources_;
};
