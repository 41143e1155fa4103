/*
 * Runs the playback clock of a sound source on world time and tells the world's AudioOutput about
 * each start, stop and change of setting. The clock is a banked part, `pitchTime_`, plus the time
 * since `pitchChangedAt_` multiplied by the current pitch. Positions come from this clock and not
 * from the output, so they also advance in a world without one.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace kb {

namespace {
// Null when the world has no such service; callers test for it.
AudioOutput* outputOf(const Component& c) { return c.world().service<AudioOutput>(); }
}  // namespace

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch_)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .method("Play", &AudioSource::play)
        .method("Stop", &AudioSource::stop);
}

void AudioSource::setPitch(float pitch) {
    if (!std::isfinite(pitch)) pitch = 0.0f;  // a broken pitch holds the sound rather than spoiling its clock
    if (pitch == pitch_) return;
    // Banks the time played at the old pitch, or the new one would apply to it as well. Two
    // seconds at pitch 1, then three at pitch 2: 2 is banked and the position is 2 + 3 * 2 = 8.
    if (playing_) {
        const double now = world().time().time();
        pitchTime_ += (now - pitchChangedAt_) * pitch_;
        pitchChangedAt_ = now;
    }
    pitch_ = pitch;
    if (AudioOutput* out = outputOf(*this)) out->settingsChanged(*this);
}

void AudioSource::setVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (AudioOutput* out = outputOf(*this)) out->settingsChanged(*this);
}

void AudioSource::setLoop(bool l) {
    if (l == loop) return;
    loop = l;
    if (AudioOutput* out = outputOf(*this)) out->settingsChanged(*this);
}

// Calling this during playback restarts from zero and still raises `playCount_`. The state is set
// before the output is called, so the output sees the new start.
void AudioSource::play() {
    const double now = world().time().time();
    playing_ = true;
    startedAt_ = now;
    pitchChangedAt_ = now;
    pitchTime_ = 0.0;
    ++playCount_;
    if (AudioOutput* out = outputOf(*this)) out->play(*this);
}

// `playing_` stays set when a clip runs out by itself, so a later stop still reaches the output; a
// second stop does nothing.
void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    if (AudioOutput* out = outputOf(*this)) out->stop(*this);
}

float AudioSource::playbackTime() const {
    if (!playing_) return 0.0f;
    const double t = pitchTime_ + (world().time().time() - pitchChangedAt_) * pitch_;
    const float len = clip ? clip->length() : 0.0f;
    // With a 4 s clip, t = 9 gives 9 - 2 * 4 = 1. Rounding down also keeps a negative t in range:
    // -1 gives 3.
    if (loop && len > 0.0f) return static_cast<float>(t - std::floor(t / len) * len);
    return static_cast<float>(t);
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    if (loop || !clip) return true;  // no clip: nothing tells when it would end
    const double t = pitchTime_ + (world().time().time() - pitchChangedAt_) * pitch_;
    return t < clip->length();
}

void AudioSource::onFirstFrame() {
    if (playOnAwake) play();
}

void AudioSource::onDisabled() { stop(); }

namespace {
void registerAudioTypes(TypeRegistry& r) { r.add<AudioSource>("AudioSource"); }
}  // namespace
KB_REGISTER_TYPES(registerAudioTypes)

}  // namespace kb
