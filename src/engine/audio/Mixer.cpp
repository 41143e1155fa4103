/*
 * Mixes clips into an interleaved float buffer, resampling by linear interpolation. `apply` turns
 * commands into slot state, and `render` advances every active slot through `mixVoice` and retires
 * those that report their end. Both change the slots without a lock, so they must not run at the
 * same time. Progress goes out through per-slot atomics: the id last started, the id last ended
 * and the frames played.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace kb::engine::audio {
namespace {

// Positions within this of the end count as the end: steps like 22050 / 48000 are not exact in binary, and the
// sums would otherwise leave a last, silent frame.
constexpr double kEndSlack = 1e-6;

// Zero, negative and non-finite pitches all become 0, which holds the voice in place.
float sanePitch(float p) { return std::isfinite(p) && p > 0.0f ? p : 0.0f; }
float saneVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

// Adds to `out` without clearing it. False means the voice is finished or can't be played, and
// `render` then ends its slot.
bool mixVoice(Voice& v, float* out, int frames, int channels, int rate, float gain) {
    const AudioClip* clip = v.clip;
    if (!clip || clip->channels < 1 || clip->sampleRate < 1 || rate < 1 || channels < 1) return false;
    const size_t cc = static_cast<size_t>(clip->channels);
    const size_t n = clip->samples.size() / cc;
    if (n == 0) return false;
    const double len = static_cast<double>(n);
    const double end = len - kEndSlack;
    // Clip frames per output frame: a 22050 Hz clip at pitch 1 on a 48000 Hz output advances by
    // 0.459375.
    const double step = static_cast<double>(sanePitch(v.pitch)) * clip->sampleRate / rate;
    const float g = saneVolume(v.volume) * (std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f);
    if (!std::isfinite(v.position) || v.position < 0.0) v.position = 0.0;
    auto wrap = [&] {
        // With 100 frames, 100.5 wraps to 0.5. A position of 99.9999995 counts as the end and
        // would come out just below zero, hence the max: a negative value must not reach the index
        // cast. fmod also covers steps longer than the whole clip.
        if (v.position >= end) v.position = std::max(0.0, std::fmod(v.position + kEndSlack, len) - kEndSlack);
    };
    // The starting position may already lie beyond the end, and the loop below indexes before it
    // wraps.
    if (v.loop) wrap();
    const float* s = clip->samples.data();
    const bool foldDown = channels == 1 && cc > 1;

    for (int i = 0; i < frames; ++i) {
        // `fadeLeft` is negative while no stop is pending, counts down during the fade, and ends
        // the voice at 0. It lives in the voice, so a fade can span several calls.
        if (v.fadeLeft == 0) return false;
        if (!v.loop && v.position >= end) return false;
        float fg = g;
        if (v.fadeLeft > 0) {
            fg *= static_cast<float>(v.fadeLeft) / kStopFadeFrames;
            --v.fadeLeft;
        }
        // Held frames count as played too, and the fade above has already moved on, so a voice at
        // pitch 0 can still be stopped.
        ++v.framesPlayed;
        if (step <= 0.0) continue;  // held silent: no value is held as a DC offset
        const size_t i0 = static_cast<size_t>(v.position);
        const float t = static_cast<float>(v.position - static_cast<double>(i0));
        // The frame after the last one is the first (loop) or silence.
        const size_t i1 = i0 + 1 < n ? i0 + 1 : 0;
        const bool pastEnd = i0 + 1 >= n && !v.loop;
        const float* a = s + i0 * cc;
        const float* b = s + i1 * cc;
        float* o = out + static_cast<size_t>(i) * static_cast<size_t>(channels);
        // A mono output takes the average of all clip channels; the branch below would keep only
        // the first.
        if (foldDown) {
            float sum = 0.0f;
            for (size_t c = 0; c < cc; ++c) {
                const float bc = pastEnd ? 0.0f : b[c];
                sum += a[c] + (bc - a[c]) * t;
            }
            o[0] += sum / static_cast<float>(cc) * fg;
        } else {
            for (int ch = 0; ch < channels; ++ch) {
                // Clip channels repeat when the output has more: mono reaches every speaker, and
                // stereo on four channels goes 0, 1, 0, 1. Surplus clip channels are dropped.
                const size_t c = static_cast<size_t>(ch) % cc;
                const float bc = pastEnd ? 0.0f : b[c];
                o[ch] += (a[c] + (bc - a[c]) * t) * fg;
            }
        }
        v.position += step;
        if (v.loop) wrap();
    }
    // The same tests as at the top of the loop, so a voice that finishes on the last frame is
    // reported now and not one block later.
    return v.fadeLeft != 0 && (v.loop || v.position < end);
}

Mixer::Mixer() {
    for (auto& e : started_) e.store(0, std::memory_order_relaxed);
    for (auto& e : ended_) e.store(0, std::memory_order_relaxed);
    for (auto& p : played_) p.store(0, std::memory_order_relaxed);
}

// The clip pointer is dropped and the frame count stored before the id is released. A reader that
// acquires `ended_` and finds its id therefore sees the final count, and the slot no longer refers
// to the clip.
void Mixer::end(int slot) {
    Slot& s = slots_[static_cast<size_t>(slot)];
    s.active = false;
    s.voice.clip = nullptr;
    played_[static_cast<size_t>(slot)].store(s.voice.framesPlayed, std::memory_order_relaxed);
    ended_[static_cast<size_t>(slot)].store(s.id, std::memory_order_release);
}

void Mixer::apply(const MixCommand& c) {
    // Handled before the slot check because the master volume belongs to no slot.
    if (c.kind == MixCommand::Kind::Master) {
        master_ = saneVolume(c.volume);
        return;
    }
    if (c.slot < 0 || c.slot >= kMaxVoices) return;
    Slot& s = slots_[static_cast<size_t>(c.slot)];
    switch (c.kind) {
        // Takes over the slot even if a voice is still active there, without a fade. `played_` is
        // reset before the id is released, so whoever acquires the new id doesn't read the
        // previous voice's count.
        case MixCommand::Kind::Play:
            s.id = c.id;
            s.active = true;
            s.voice = Voice{};
            s.voice.clip = c.clip;
            s.voice.position = c.startFrame;
            s.voice.pitch = c.pitch;
            s.voice.volume = c.volume;
            s.voice.loop = c.loop;
            played_[static_cast<size_t>(c.slot)].store(0, std::memory_order_relaxed);
            started_[static_cast<size_t>(c.slot)].store(c.id, std::memory_order_release);
            break;
        case MixCommand::Kind::Stop:
            // The id test ignores a late stop meant for a voice that has since been replaced.
            // Testing `fadeLeft` keeps a repeated stop from starting the fade again.
            if (s.active && s.id == c.id && s.voice.fadeLeft < 0) s.voice.fadeLeft = kStopFadeFrames;
            break;
        case MixCommand::Kind::Set:
            if (s.active && s.id == c.id) {
                s.voice.pitch = c.pitch;
                s.voice.volume = c.volume;
                s.voice.loop = c.loop;
            }
            break;
        case MixCommand::Kind::Master: break;
    }
}

void Mixer::render(float* out, int frames, int channels, int rate) {
    if (frames <= 0 || channels <= 0) return;
    // Voices add to the buffer, so it must start silent; it also stays silent when no slot is
    // active.
    std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
    for (int i = 0; i < kMaxVoices; ++i) {
        Slot& s = slots_[static_cast<size_t>(i)];
        if (!s.active) continue;
        if (mixVoice(s.voice, out, frames, channels, rate, master_))
            played_[static_cast<size_t>(i)].store(s.voice.framesPlayed, std::memory_order_relaxed);
        else
            end(i);
    }
    // Clamped only after all voices are summed: 0.8 + 0.7 becomes 1, while 0.8 + 0.7 - 0.6 passes
    // as 0.9.
    for (size_t k = 0, total = static_cast<size_t>(frames) * static_cast<size_t>(channels); k < total; ++k)
        out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

// Includes voices that are held at pitch 0 or fading out.
int Mixer::activeVoices() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.active; }));
}

}  // namespace kb::engine::audio
