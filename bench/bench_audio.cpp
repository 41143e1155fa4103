// Cost of one audio callback: mixing 1024 stereo frames at 48 kHz (21.3 ms of sound) from N looping voices of
// 22050 Hz mono clips at different pitches. The callback must take a small part of the 21.3 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/Mixer.h"

namespace {

using namespace kb::engine::audio;

void BM_MixCallback(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    kb::AudioClip clip;
    clip.sampleRate = 22050;
    for (int i = 0; i < 22050; ++i) clip.samples.push_back(0.3f * std::sin(static_cast<float>(i) * 0.05f));
    Mixer m;
    for (int v = 0; v < voices; ++v) {
        MixCommand c;
        c.slot = v;
        c.id = static_cast<std::uint32_t>(v + 1);
        c.clip = &clip;
        c.loop = true;
        c.pitch = 0.5f + 0.11f * static_cast<float>(v % 60);
        c.volume = 0.2f;
        m.apply(c);
    }
    constexpr int kFrames = 1024;
    std::vector<float> out(kFrames * 2);
    for (auto _ : state) {
        m.render(out.data(), kFrames, 2, 48000);
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of sound mixed per second of work (how many times faster than real time).
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * (static_cast<double>(kFrames) / 48000.0),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixCallback)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
