// A designer dragging a tangent handle in the editor: every frame of the drag moves the handle, and the frame
// rebuilds the road (node values, the lofted mesh, its collider and the waypoints) and draws the guides. The
// editor's frame budget is that of the game, 1/60 s; the program prints each scene's median frame against it.
//
//   HandleDrag/N: the largest road of shipped level N (5: one long road; 6 and 12: several splines).
//   NodeDragOnABigTrack: a player's track of 200 nodes (2 km of road) with 100 coins on it, its middle node
//   dragged: the road's mesh, collider and waypoints rebuilt each frame.
// A run whose mean frame is over the budget ends with an error naming the scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/EditMode.h"
#include "editor/Editor.h"
#include "editor/NodeCommands.h"
#include "editor/TrackFiles.h"
#include "engine/core/JsonFile.h"
#include "engine/editor/SceneWriter.h"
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

// The new-track template with its road's nodes replaced by `nodes` along a winding 10 m-spaced line, and
// `coins` of the palette's coins spread along it.
std::string bigTrack(const std::filesystem::path& assets, int nodes, int coins) {
    kb::Value scene = kb::parseJsonFile(assets / kb::editor::kNewTrackTemplate);
    const kb::Value palette = kb::parseJsonFile(assets / "tracks" / "palette.json");
    kb::Value::Array objects, refs;
    auto at = [](float i) {
        return kb::Value(
            kb::Value::Array{kb::Value(40.0f * std::sin(i * 0.12f)), kb::Value(0.0f), kb::Value(i * 10.0f)});
    };
    for (const kb::Value& o : scene.find("objects")->asArray()) {
        const std::string id = o.find("id")->asString();
        if (id.rfind("Road_n", 0) == 0) continue;
        if (id == "Road") {
            kb::Value road = kb::parseJsonText(kb::toJsonText(o, -1), "road");  // a copy of its own
            kb::Value former = road.find("components")->asArray()[0];
            for (int i = 0; i < nodes; ++i)
                refs.push_back(
                    kb::Value(kb::Value::Members{{"ref", "Road_n" + std::to_string(i)}, {"component", "SplineNode"}}));
            former.set("Nodes", kb::Value(refs));
            former.set("SegmentsNumber", nodes * 5 / 2);
            kb::Value waypoints = *former.find("WaypointsModule");
            waypoints.set("WaypointsNumber", nodes);
            former.set("WaypointsModule", waypoints);
            road.set("components", kb::Value(kb::Value::Array{former}));
            objects.push_back(road);
            for (int i = 0; i < nodes; ++i)
                objects.push_back(kb::Value(kb::Value::Members{
                    {"id", "Road_n" + std::to_string(i)},
                    {"name", "node" + std::to_string(i)},
                    {"parent", "Road"},
                    {"position", at(static_cast<float>(i))},
                    {"components", kb::Value(kb::Value::Array{kb::Value(kb::Value::Members{
                                       {"type", "SplineNode"},
                                       {"SplineFormer", kb::Value(kb::Value::Members{
                                                            {"ref", "Road"}, {"component", "SplineFormer"}})}})})}}));
            continue;
        }
        objects.push_back(o);
    }
    for (int c = 0; c < coins; ++c)
        for (const kb::Value& o : palette.find("objects")->asArray()) {
            const std::string id = o.find("id")->asString();
            if (id.rfind("RoadCoin", 0) != 0) continue;
            kb::Value copy = kb::parseJsonText(kb::toJsonText(o, -1), "coin");
            const std::string suffix = "_" + std::to_string(c);
            copy.set("id", id + suffix);
            if (copy.has("parent"))
                copy.set("parent", copy.find("parent")->asString() + suffix);
            else
                copy.set("position", at(static_cast<float>(c * nodes) / static_cast<float>(coins) + 0.5f));
            objects.push_back(copy);
        }
    scene.set("objects", kb::Value(objects));
    return kb::editor::sceneText(scene);
}

void NodeDragOnABigTrack(benchmark::State& state) {
    kb::log::setConsoleEnabled(false);
    auto world = kb::editor::openEditingWorld();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kerbstone_bench_big_track.json";
    {
        std::FILE* f = std::fopen(file.string().c_str(), "wb");
        const std::string text = bigTrack(world->assetRoot(), 200, 100);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    world->loadSceneFile(file);
    kb::editor::Editor editor(*world, file, "");
    world->run(3);
    SplineFormer* road = world->findObject("Road")->getComponent<SplineFormer>();
    SplineNode& node = *road->Nodes[road->Nodes.size() / 2];
    const kb::Vector3 from = node.transform().position();
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const float k = static_cast<float>(frame++ % 20) / 20.0f;
        kb::editor::moveNode(editor.session(), node, from + kb::Vector3(6.0f * k, 0.0f, 2.0f * k));
        world->step();
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    const double frameMs =
        elapsed.count() / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["nodes"] = static_cast<double>(road->Nodes.size());
    state.counters["waypoints"] = static_cast<double>(road->WaypointsModule->Waypoints().size());
    std::filesystem::remove(file);
    if (frameMs > kFrameBudgetMs)
        state.SkipWithError(
            ("the big track: " + std::to_string(frameMs) + " ms per dragged frame, over the budget of 16.7 ms")
                .c_str());
}
BENCHMARK(NodeDragOnABigTrack)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
