#pragma once
// The mixer core: voices that play clips (resampled by pitch, scaled by volume, looping or not), added into an
// interleaved float buffer. No SDL and no locks: the SDL output feeds it commands on the audio thread, tests and
// benchmarks call it directly.
#include <array>
#include <atomic>
#include <cstdint>

#include "platform/Audio.h"

namespace kb::engine::audio {

// One play of a clip. The clip must outlive the voice (its owner keeps it until the voice has ended).
struct Voice {
    const AudioClip* clip = nullptr;
    double position = 0.0;  // in clip frames
    float pitch = 1.0f;     // 0 (or less, or not a number) holds the voice silent where it is
    float volume = 1.0f;    // clamped to 0..1
    bool loop = false;
    int fadeLeft = -1;           // frames of the stop fade still to sound; -1: not stopping
    long long framesPlayed = 0;  // output frames this voice has lasted
};

// A stopped voice fades out over this many output frames (about 3 ms), so that stopping a loop does not click.
inline constexpr int kStopFadeFrames = 128;

// Adds up to `frames` output frames of the voice to `out` (interleaved, `channels` samples per frame, `rate` Hz)
// scaled by `gain`, and advances it. A clip frame lasts rate / (clip rate * pitch) output frames; the clip is
// read with linear interpolation, mono clips go to every channel, clips with more channels than the output are
// folded down. Returns false once the voice has ended (a clip that does not loop has played to its end, or the
// stop fade is over); nothing is added after that frame.
bool mixVoice(Voice& voice, float* out, int frames, int channels, int rate, float gain);

inline constexpr int kMaxVoices = 64;

// What the main thread asks of the mixer. `id` names one play of a slot; commands for an older play of the slot
// are ignored.
struct MixCommand {
    enum class Kind : std::uint8_t { Play, Stop, Set, Master };
    Kind kind = Kind::Play;
    int slot = 0;
    std::uint32_t id = 0;
    const AudioClip* clip = nullptr;  // Play
    double startFrame = 0.0;          // Play: clip frame to start at
    float pitch = 1.0f;               // Play, Set
    float volume = 1.0f;              // Play, Set; Master: the master volume
    bool loop = false;                // Play, Set
};

// Voices in fixed slots (nothing is allocated while mixing). apply() and render() run on one thread (the audio
// thread); endedId() and framesPlayed() may be read from another.
class Mixer {
public:
    Mixer();
    void apply(const MixCommand& command);
    // Overwrites `out` (frames x channels) with the mix of every voice at the master volume, limited to -1..1.
    void render(float* out, int frames, int channels, int rate);

    // The id of the last play of the slot that has ended (0: none yet). Once it reads a play's id, the mixer no
    // longer touches that play's clip.
    std::uint32_t endedId(int slot) const { return ended_[static_cast<size_t>(slot)].load(std::memory_order_acquire); }
    // The id of the last play the slot has started (set before its first render).
    std::uint32_t startedId(int slot) const {
        return started_[static_cast<size_t>(slot)].load(std::memory_order_acquire);
    }
    // Output frames the slot's current (or last) play has lasted, as of the last render.
    long long framesPlayed(int slot) const {
        return played_[static_cast<size_t>(slot)].load(std::memory_order_relaxed);
    }
    int activeVoices() const;
    float masterVolume() const { return master_; }

private:
    struct Slot {
        Voice voice;
        std::uint32_t id = 0;
        bool active = false;
    };
    void end(int slot);

    std::array<Slot, kMaxVoices> slots_{};
    std::array<std::atomic<std::uint32_t>, kMaxVoices> started_;
    std::array<std::atomic<std::uint32_t>, kMaxVoices> ended_;
    std::array<std::atomic<long long>, kMaxVoices> played_;
    float master_ = 1.0f;
};

}  // namespace kb::engine::audio
