// Long splines: the cost of a spline of N nodes must grow linearly with N (each node's distance from start comes
// from the running sum of the recalculation, each lookup from the curve's length table).
//
//   Open/N:      loading a scene of one spline with N nodes and its first frame (creation, repair, node values,
//                waypoints), as `kerbstone spline sample` does before it samples.
//   Recalc/N:    RecalculateValues of the loaded spline (every node's neighbours, tangents and distances).
//   Sample/N:    GetSplinePoints(N) of the loaded spline.
// The budget: opening and sampling 50,000 nodes within 2 s; a run over it ends with an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "platform/Log.h"
#include "spline/SplineFormer.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"
// The scene helpers of the spline tests, built into this program.
#include "tests/spline/SplineFixtures.cpp"

namespace {

constexpr double kBudgetSeconds = 2.0;

std::string longSpline(int nodes) {
    splinetest::SplineSpec s;
    for (int i = 0; i < nodes; ++i) {
        const float a = static_cast<float>(i) * 0.05f;
        s.nodes.push_back({{40.0f * std::sin(a), 2.0f * std::sin(0.3f * a), 6.0f * static_cast<float>(i)}});
    }
    s.waypointsEnabled = true;
    s.waypointsNumber = 100;
    return splinetest::sceneText(s);
}

struct Opened {
    kb::test::TestWorld world;
    SplineFormer* spline = nullptr;
    explicit Opened(const std::string& scene) {
        kb::log::setConsoleEnabled(false);
        world->setPlaying(true);
        world.load(scene);
        world.step();
        spline = &world.component<SplineFormer>("Road");
    }
};

void Open(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string scene = longSpline(n);
    for (auto _ : state) {
        Opened opened(scene);
        benchmark::DoNotOptimize(opened.spline->SplineLength());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Open)->Arg(10'000)->Arg(20'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void Recalc(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Opened opened(longSpline(n));
    for (auto _ : state) opened.spline->RecalculateValues();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Recalc)->Arg(10'000)->Arg(20'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Repetitions(3);

void Sample(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Opened opened(longSpline(n));
    for (auto _ : state) benchmark::DoNotOptimize(opened.spline->GetSplinePoints(n));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Sample)->Arg(10'000)->Arg(20'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The whole of `spline sample` at 50,000 nodes and points, against the budget.
void OpenAndSample50k(benchmark::State& state) {
    const std::string scene = longSpline(50'000);
    double worst = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Opened opened(scene);
        benchmark::DoNotOptimize(opened.spline->GetSplinePoints(50'000));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        worst = std::max(worst, took.count());
    }
    state.counters["budget_s"] = kBudgetSeconds;
    if (worst > kBudgetSeconds)
        state.SkipWithError(
            ("opening and sampling 50,000 nodes took " + std::to_string(worst) + " s, over the budget of 2 s").c_str());
}
BENCHMARK(OpenAndSample50k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
