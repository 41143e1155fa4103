// What the null renderer adds to every headless frame: gathering the draw list of a scene of 1,000 mesh
// renderers (in trees of ten), 100 polylines and 100 texts, and a whole frame of that scene. And what the GL
// renderer adds to each mesh upload (scene loads, every re-loft in the editor) for its distant chunks: the
// clustered list of a terrain-sized grid of 16,000 triangles.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/DistantDetail.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameBudgetController.h"
#include "platform/World.h"
#include "platform/render/RenderService.h"

namespace {

std::string sceneJson() {
    std::string s =
        R"({"objects": [ {"id": "cam", "name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]})";
    for (int i = 0; i < 1000; ++i) {
        const std::string id = "m" + std::to_string(i);
        s += R"(, {"id": ")" + id + R"(", "name": ")" + id + R"(", "position": [1, 2, 3], "rotation": [0, 45, 0])";
        if (i % 10) s += R"(, "parent": "m)" + std::to_string(i - i % 10) + "\"";
        s +=
            R"(, "components": [{"type": "MeshFilter", "Mesh": {"asset": "primitives/cube"}}, {"type": "MeshRenderer"}]})";
    }
    for (int i = 0; i < 100; ++i) {
        s +=
            R"(, {"id": "l)" + std::to_string(i) +
            R"(", "name": "l", "components": [)"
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

void BM_ClusteredTriangles(benchmark::State& state) {
    constexpr int n = 90;  // n x n quads, a metre apart, gently rolling
    std::vector<kb::Vector3> positions;
    std::vector<std::uint16_t> indices;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            positions.push_back(
                {static_cast<float>(i), 0.3f * static_cast<float>((i * 7 + j * 3) % 5), static_cast<float>(j)});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const auto a = static_cast<std::uint16_t>(j * (n + 1) + i);
            const auto c = static_cast<std::uint16_t>(a + n + 1);
            indices.insert(indices.end(), {a, c, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1),
                                           c, static_cast<std::uint16_t>(c + 1)});
        }
    for (auto _ : state) {
        const auto coarse = kb::render::clusteredTriangles(positions, indices.data(), indices.size(), 2.0f);
        benchmark::DoNotOptimize(coarse.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(indices.size() / 3));
}
BENCHMARK(BM_ClusteredTriangles)->Unit(benchmark::kMicrosecond);

}  // namespace

// Auto quality's controller over a minute of frames of a model machine (its cost per frame must not show).
static void BM_FrameBudgetController(benchmark::State& state) {
    for (auto _ : state) {
        kb::render::FrameBudgetController c(kb::QualityPreset::High, 1.0f, 16.7f);
        double t = 0;
        for (long long n = 0; t < 60000.0; ++n) {
            const float s = c.scale();
            const double ms = 9.0 + 25.0 * s * s * (n % 2 ? 1.05 : 0.95);
            t += ms;
            c.addFrame(ms);
        }
        benchmark::DoNotOptimize(c.scale());
    }
}
BENCHMARK(BM_FrameBudgetController)->Unit(benchmark::kMicrosecond);
