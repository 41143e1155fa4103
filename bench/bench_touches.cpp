// Touches that never end: a scripted input whose first frame begins N touches and lifts none, then 200 frames of
// the home garage (its interface matches every live touch against its pointers each frame). At most the device's
// finger count are live, so the frames cost what they cost without the script.
//
//   NeverEndingTouches/N: the 200 frames after N touches began (the script's parsing left out).
// The budget: 200 frames after 100,000 touches within 1 s (0.08 s without them; they took 15 s when every touch
// stayed live); a run over it ends with an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "engine/core/ScriptedInput.h"
#include "engine/core/Session.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "tests/support/TestWorld.h"

namespace {

constexpr double kBudgetSeconds = 1.0;
constexpr int kFrames = 200;

std::string neverEndingTouches(int count) {
    std::string json = "{\"events\": [";
    for (int i = 0; i < count; ++i) {
        if (i) json += ",";
        json += "{\"frame\": 1, \"touch\": " + std::to_string(i) +
                ", \"phase\": \"began\", \"x\": " + std::to_string(i % 1280) + ", \"y\": " + std::to_string(i % 720) +
                "}";
    }
    return json + "]}";
}

std::unique_ptr<kb::World> homeGarage(const kb::test::TempDir& data) {
    kb::engine::SessionOptions o;
    o.dataDir = data.path();
    std::unique_ptr<kb::World> world = kb::engine::openSession(o);
    const std::shared_ptr<kb::SceneLoad> load = world->loadSceneAsync(0);
    while (!load->isDone()) {
        world->step();
        if (!load->isDone()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    world->step();
    return world;
}

void NeverEndingTouches(benchmark::State& state) {
    kb::log::setConsoleEnabled(false);
    const int count = static_cast<int>(state.range(0));
    const kb::engine::ScriptedInput script = kb::engine::ScriptedInput::fromText(neverEndingTouches(count), "bench");
    kb::test::TempDir data;
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<kb::World> world = homeGarage(data);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (long long f = 1; f <= kFrames; ++f) {
            script.feed(world->input(), f, nullptr, kb::engine::ScriptedInput::clockOf(*world));
            world->step();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        worst = std::max(worst, took.count());
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["live_touches_limit"] = kb::Input::kDefaultMaxTouches;
    if (count == 100'000) {
        state.counters["budget_s"] = kBudgetSeconds;
        if (worst > kBudgetSeconds)
            state.SkipWithError(
                ("200 frames after 100,000 touches took " + std::to_string(worst) + " s, over the budget of 1 s")
                    .c_str());
    }
}
BENCHMARK(NeverEndingTouches)
    ->Arg(0)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
