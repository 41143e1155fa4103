// Cost of an empty frame and of a scene load, for a scene of 1,000 objects with 3 components each; how a load
// grows with the object count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/World.h"

namespace {
// Overrides no frame hook, so a scene of these shows what a frame costs when the components do no
// work of their own.
class Idle : public kb::Component {
public:
    float value = 0;
    static void describe(kb::TypeBuilder<Idle>& t) { t.field("value", &Idle::value); }
};
// The frame hook is a single increment, so the gap to the idle case is roughly the price of 3,000
// hook calls a frame.
class Ticking : public kb::Component {
public:
    int frames = 0;
    void onFrame() override { ++frames; }
    static void describe(kb::TypeBuilder<Ticking>& t) { t.field("frames", &Ticking::frames); }
};
// The names given here must match the type strings passed to sceneJson, which writes them into the
// scene text.
void registerBenchTypes(kb::TypeRegistry& r) {
    r.add<Idle>("BenchIdle");
    r.add<Ticking>("BenchTicking");
}
KB_REGISTER_TYPES(registerBenchTypes)

std::string sceneJson(int objects, const char* type) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < objects; ++i) {
        if (i) s += ",";
        const std::string id = "o" + std::to_string(i);
        s += R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "position": [1, 2, 3], "rotation": [0, 45, 0])";
        if (i % 10) s += R"(, "parent": "o)" + std::to_string(i - i % 10) + "\"";
        s += R"(, "components": [)";
        for (int c = 0; c < 3; ++c)
            s += std::string(c ? "," : "") + R"({"type": ")" + type + R"(", )" +
                 (std::string(type) == "BenchIdle" ? R"("value": 1.5})" : R"("frames": 0})");
        s += "]}";
    }
    return s + "]}";
}

void EmptyFrame(benchmark::State& state, const char* type) {
    kb::World world;
    world.loadSceneText(sceneJson(1000, type), "bench");
    world.run(2);
    for (auto _ : state) world.step();
    state.counters["objects"] = static_cast<double>(world.objectCount());
}
BENCHMARK_CAPTURE(EmptyFrame, idle_components, "BenchIdle")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EmptyFrame, ticking_components, "BenchTicking")->Unit(benchmark::kMicrosecond);

void SceneLoad(benchmark::State& state) {
    kb::World world;
    const std::string json = sceneJson(1000, "BenchIdle");
    for (auto _ : state) {
        world.loadSceneText(json, "bench");  // parse, build, replace the previous copy, run creation hooks
        world.step();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}
BENCHMARK(SceneLoad)->Unit(benchmark::kMillisecond);

// A file of N empty objects: the load's time grows with N alone (it was quadratic: 200,000 took 12 s; the
// targets are 2 s for 200,000 and 10 s for 1,000,000).
void SceneLoadEmptyObjects(benchmark::State& state) {
    std::string json = R"({"objects": [{})";
    for (int64_t i = 1; i < state.range(0); ++i) json += ",{}";
    json += "]}";
    double worst = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        kb::World world;
        world.loadSceneText(json, "bench");
        world.step();
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
    // The targets: 2 s up to 200,000 objects, 10 s for 1,000,000; a run over its budget ends with an error.
    const double budget = state.range(0) >= 1'000'000 ? 10.0 : 2.0;
    state.counters["budget_s"] = budget;
    if (worst > budget)
        state.SkipWithError(("loading " + std::to_string(state.range(0)) + " empty objects took " +
                             std::to_string(worst) + " s, over the budget of " + std::to_string(budget) + " s")
                                .c_str());
}
BENCHMARK(SceneLoadEmptyObjects)->Arg(50'000)->Arg(200'000)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1);
}  // namespace
