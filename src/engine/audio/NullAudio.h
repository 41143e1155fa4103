#pragma once
// The audio output of headless worlds: plays nothing, counts what it was asked to do.
#include "platform/Audio.h"

namespace kb {

class NullAudioOutput final : public AudioOutput {
public:
    void play(AudioSource&) override { ++plays_; }
    void stop(AudioSource&) override { ++stops_; }
    int plays() const { return plays_; }
    int stops() const { return stops_; }

private:
    int plays_ = 0;
    int stops_ = 0;
};

}  // namespace kb
