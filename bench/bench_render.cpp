// What the null renderer adds to every headless frame: gathering the draw list of a scene of 1,000 mesh
// renderers (in trees of ten), 100 polylines and 100 texts, and a whole frame of that scene.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/DrawList.h"
#include "platform/World.h"
#include "platform/render/RenderService.h"

namespace {

std::string sceneJson() {
    std::string s = R"({"objects": [ {"id": "cam", "name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]})";
    for (int i = 0; i < 1000; ++i) {
        const std::string id = "m" + std::to_string(i);
        s += R"(, {"id": ")" + id + R"(", "name": ")" + id + R"(", "position": [1, 2, 3], "rotation": [0, 45, 0])";
        if (i % 10) s += R"(, "parent": "m)" + std::to_string(i - i % 10) + "\"";
        s += R"(, "components": [{"type": "MeshFilter", "Mesh": {"asset": "primitives/cube"}}, {"type": "MeshRenderer"}]})";
    }
    for (int i = 0; i < 100; ++i) {
        s += R"(, {"id": "l)" + std::to_string(i) + R"(", "name": "l", "components": [)"
             R"({"type": "LineRenderer", "positions": [[0,0,0],[1,0,0],[2,0,1]]}, {"type": "TextMesh", "text": "1:Kart3"}]})";
    }
    return s + "]}";
}

void BM_CollectDraws(benchmark::State& state) {
    kb::World world;
    world.loadSceneText(sceneJson());
    for (auto _ : state) {
        kb::render::DrawList d = kb::render::collectDraws(world);
        benchmark::DoNotOptimize(d.meshes.data());
    }
}
BENCHMARK(BM_CollectDraws)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrame(benchmark::State& state) {
    kb::World world;
    world.loadSceneText(sceneJson());
    for (auto _ : state) world.step();
    if (world.service<kb::RenderService>()->lastFrame().stats.meshes != 1000) state.SkipWithError("wrong draw count");
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
