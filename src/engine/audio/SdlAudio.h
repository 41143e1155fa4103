#pragma once
// The sound device: an SDL2 audio device whose callback runs the mixer (engine/audio/Mixer.h). The main thread
// hands the mixer its commands (play, stop, settings) through a queue swapped under a short lock that the audio
// thread only ever tries; the audio thread never touches game objects, and clips are released on the main thread
// once the mixer has reported their voice ended.
#include <memory>
#include <string>

#include "engine/audio/Mixer.h"
#include "platform/Audio.h"
#include "platform/World.h"

namespace kb::engine {

struct SdlAudioOptions {
    std::string driver;       // SDL audio driver to try first; empty: SDL's own choice (or SDL_AUDIODRIVER)
    int sampleRate = 48000;   // of the mix; SDL converts to what the device takes
    int bufferFrames = 1024;  // frames per callback (about 21 ms at 48 kHz)
};

// Opens the sound device and makes it the world's audio output: sources that are playing carry on from where they
// are, the master volume is kept. When no device opens (no sound card), SDL's audio is restarted on its "dummy"
// driver, which runs the mixer in real time and plays nothing. Returns whether a real device opened. Calling it
// again while the SDL output is installed changes nothing (and returns the same answer). Works headless.
bool installSdlAudio(World& world, const SdlAudioOptions& options = {});

// Closes the device and gives the world the null output again (when the window session ends).
void uninstallSdlAudio(World& world);

class SdlAudioOutput final : public AudioOutput {
public:
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void play(AudioSource& source) override;
    void stop(AudioSource& source) override;
    void settingsChanged(AudioSource& source) override;

    bool realDevice() const;
    const std::string& driver() const;  // the SDL audio driver in use ("dummy" when there is no sound card)
    int sampleRate() const;
    int channels() const;

    // Holds every voice where it is (the game is paused, the window lost the focus), or lets them carry on.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // Takes in what the audio thread has finished and sends the sources' changed settings (pitch, volume, loop),
    // stopping the voices of sources that are gone. Runs at the end of every frame of the world.
    void update();

    // As of the last update: whether the device is still playing the source's clip, and how many output frames
    // (at sampleRate()) the source's last play has lasted.
    bool isSounding(const AudioSource& source) const;
    long long framesPlayed(const AudioSource& source) const;
    int voiceCount() const;  // voices the mixer has not reported ended (stopping ones included)

    // Plays the source's clip from `seconds` into it (the hand-over of sources that were already playing).
    void playFrom(AudioSource& source, double seconds);

    struct Device;  // the open SDL device with its mixer and command queue

protected:
    void masterVolumeChanged() override;

private:
    struct Slot;
    explicit SdlAudioOutput(std::unique_ptr<Device> device);
    friend bool installSdlAudio(World&, const SdlAudioOptions&);
    Slot* current(const AudioSource& source) const;
    void sendSettings(int index, const AudioSource& source);
    void send(const audio::MixCommand& command);
    void stopSlot(int index);
    void collectEnded();

    std::unique_ptr<Device> device_;
    std::unique_ptr<Slot[]> slots_;
    unsigned nextId_ = 0;
    bool warnedFull_ = false;
    bool paused_ = false;
};

}  // namespace kb::engine
