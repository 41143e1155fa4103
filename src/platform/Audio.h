#pragma once
// Sound: clips (decoded sample data), audio sources that play them, and the output device behind the sources.
// Headless worlds get a null output, so sources keep their state (playing, pitch, plays) with no sound card.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Object.h"
#include "platform/TypeRegistry.h"

namespace kb {

// Decoded sound data: interleaved float samples in -1..1.
struct AudioClip {
    std::string path;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;
    // Seconds at pitch 1; 0 for a clip without samples.
    float length() const {
        return sampleRate > 0 && channels > 0
                   ? static_cast<float>(samples.size() / static_cast<size_t>(channels)) / static_cast<float>(sampleRate)
                   : 0.0f;
    }
};
template <>
struct IsAsset<AudioClip> : std::true_type {};

class AudioSource;

// The device that mixes the sources (a service of the world). The null output plays nothing.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void play(AudioSource& source) = 0;  // from the start of its clip
    virtual void stop(AudioSource& source) = 0;
    virtual void settingsChanged(AudioSource& /*source*/) {}  // pitch, volume or loop

    // The player's sound volume, 0..1, scaling every source. A value that is not finite keeps the old one.
    void setMasterVolume(float volume) {
        if (!std::isfinite(volume)) return;
        masterVolume_ = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
        masterVolumeChanged();
    }
    float masterVolume() const { return masterVolume_; }

protected:
    virtual void masterVolumeChanged() {}

private:
    float masterVolume_ = 1.0f;
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;

    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    void setVolume(float v);
    void setLoop(bool loop);

    // Plays the clip from its start (again from the start when it is already playing).
    void play();
    void stop();
    // True from play() until stop(), or until a clip that does not loop has played to its end.
    bool isPlaying() const;
    // Seconds into the clip (at pitch 1 speed scaled by the pitch).
    float playbackTime() const;
    // How many times play() has been called on this source.
    int playCount() const { return playCount_; }

    void onFirstFrame() override;
    void onDisabled() override;

    static void describe(TypeBuilder<AudioSource>& t);

private:
    float pitch_ = 1.0f;
    bool playing_ = false;
    double startedAt_ = 0.0;
    double pitchTime_ = 0.0;  // clip seconds played before the last pitch change
    double pitchChangedAt_ = 0.0;
    int playCount_ = 0;
};

}  // namespace kb
