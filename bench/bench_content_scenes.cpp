// The shipped scenes: the time from the start of a scene load to its first played frame (file reading and mesh
// decoding on the loader's worker, then building the objects and the first frame, where the roads loft and the
// car spawns). The game's target is under 0.5 s per scene. Mesh files are cached after the first load of a
// session, so each iteration opens a fresh session, as a player's first visit of a scene does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "engine/core/Session.h"
#include "platform/World.h"
#include "tests/support/TestWorld.h"

namespace {

void FirstVisitOfAScene(benchmark::State& state) {
    const int buildIndex = static_cast<int>(state.range(0));
    kb::test::TempDir data;
    for (auto _ : state) {
        state.PauseTiming();
        kb::engine::SessionOptions o;
        o.dataDir = data.path();
        std::unique_ptr<kb::World> world = kb::engine::openSession(o);
        state.ResumeTiming();
        std::shared_ptr<kb::SceneLoad> load = world->loadSceneAsync(buildIndex);
        while (!load->isDone()) {
            world->step();
            if (!load->isDone()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        world->step();  // the first frame of the new scene
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstVisitOfAScene)->DenseRange(0, 20)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
