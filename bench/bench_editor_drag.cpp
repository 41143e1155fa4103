// A designer dragging a tangent handle in the editor: every frame of the drag moves the handle, and the frame
// rebuilds the road (node values, the lofted mesh, its collider and the waypoints) and draws the guides. The
// editor's frame budget is that of the game, 1/60 s; the program prints each scene's median frame against it.
//
//   HandleDrag/N: the largest road of shipped level N (5: one long road; 6 and 12: several splines).
// A run whose mean frame is over the budget ends with an error naming the scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/EditMode.h"
#include "editor/Editor.h"
#include "editor/NodeCommands.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "spline/SplineFormer.h"
#include "spline/SplineNode.h"

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

struct EditedLevel {
    std::unique_ptr<kb::World> world = kb::editor::openEditingWorld();
    std::unique_ptr<kb::editor::Editor> editor;
    SplineFormer* road = nullptr;

    explicit EditedLevel(int level) {
        kb::log::setConsoleEnabled(false);
        char name[32];
        std::snprintf(name, sizeof name, "scenes/level_%02d.json", level);
        const std::filesystem::path file = world->assetRoot() / name;
        world->loadSceneFile(file);
        editor = std::make_unique<kb::editor::Editor>(*world, file, "");
        world->run(3);
        for (SplineFormer* s : world->findAll<SplineFormer>())
            if (!road || s->Nodes.size() > road->Nodes.size()) road = s;
        editor->session().select(&road->Nodes[road->Nodes.size() / 2]->gameObject());
    }
};

void HandleDrag(benchmark::State& state) {
    EditedLevel level(static_cast<int>(state.range(0)));
    const kb::editor::NodeHandles h = *kb::editor::handlesOf(*level.editor->session().selection().node());
    const kb::Vector3 along = (h.right - h.node).normalized();
    const float reach = kb::Vector3::distance(h.right, h.node);
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Out and back along the handle's line, as a hand does.
        const float k = 0.5f + 0.5f * static_cast<float>(frame++ % 20) / 20.0f;
        kb::editor::dragSelectedHandle(level.editor->session(), kb::editor::HandleKind::Right,
                                       h.node + along * (reach * (1.0f + k)), false);
        level.world->step();
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    const double frameMs =
        elapsed.count() / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["nodes"] = static_cast<double>(level.road->Nodes.size());
    state.counters["budget_ms"] = kFrameBudgetMs;
    if (frameMs > kFrameBudgetMs)
        state.SkipWithError(("level " + std::to_string(state.range(0)) + ": " + std::to_string(frameMs) +
                             " ms per dragged frame, over the budget of 16.7 ms")
                                .c_str());
}
BENCHMARK(HandleDrag)->Arg(5)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
