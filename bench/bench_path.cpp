// Path following: the tracked intersection query (with history), the whole-path distance query on a path of
// 100 waypoints, and one frame of the race map with 8 karts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/render/TextMesh.h"
#include "spline/SplineFormer.h"
#include "tests/support/TestWorld.h"
#include "tests/waypoints/PathFixtures.h"
#include "waypoints/demos/WaypointMap.h"

namespace {

using kb::Vector3;

// Points going round a ring of radius 50 a little off the path, 20 steps per segment of a 100-waypoint ring.
std::vector<Vector3> lap(int steps) {
    // The angle stops one step short of a full turn, so the last point is the first one's
    // neighbour. A caller can wrap its index to 0 and go on round the ring without a repeated
    // point or a jump.
    std::vector<Vector3> p;
    for (int i = 0; i < steps; ++i) {
        const float a = 2.0f * kb::math::Pi * static_cast<float>(i) / static_cast<float>(steps);
        // The radius swings between 48.5 and 51.5, to both sides of the path. Seven whole waves
        // fit in a turn, so it is back at 50 where the lap closes.
        const float r = 50.0f + 1.5f * std::sin(7.0f * a);
        p.push_back({r * std::cos(a), 0.3f, r * std::sin(a)});
    }
    return p;
}

void TrackedQueryInPlace(benchmark::State& state) {
    WaypointsModule m;
    pathtest::setPath(m, pathtest::ring(100, 50.0f), true);
    const std::vector<Vector3> points = lap(2000);
    // Carried from one query to the next as the history; only the first query starts from a
    // default value.
    PathIntersectionData d;
    size_t i = 0;
    for (auto _ : state) {
        m.UpdatePathIntersectionData(points[i], d);
        benchmark::DoNotOptimize(d.PathDistance);
        if (++i == points.size()) i = 0;
    }
}
// Each repetition calls the function anew, with a fresh history, and only the statistics over the
// nine are reported.
BENCHMARK(TrackedQueryInPlace)->Repetitions(9)->ReportAggregatesOnly(true);

// Same path and points as TrackedQueryInPlace, so the two timings differ only by handing the
// history in and assigning the result back.
void TrackedQueryByValue(benchmark::State& state) {
    WaypointsModule m;
    pathtest::setPath(m, pathtest::ring(100, 50.0f), true);
    const std::vector<Vector3> points = lap(2000);
    PathIntersectionData d;
    size_t i = 0;
    for (auto _ : state) {
        d = m.GetPathIntersectionData(points[i], d);
        benchmark::DoNotOptimize(d.PathDistance);
        if (++i == points.size()) i = 0;
    }
}
BENCHMARK(TrackedQueryByValue)->Repetitions(9)->ReportAggregatesOnly(true);

void DistanceAtPoint100(benchmark::State& state) {
    WaypointsModule m;
    pathtest::setPath(m, pathtest::ring(100, 50.0f), true);
    // No history is passed here, so the order of the points carries nothing over. 997 shares no
    // factor with 100, so the points fall at different offsets within the 100 equal segments.
    const std::vector<Vector3> points = lap(997);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.GetDistanceAtPoint(points[i]));
        if (++i == points.size()) i = 0;
    }
}
BENCHMARK(DistanceAtPoint100)->Repetitions(9)->ReportAggregatesOnly(true);

// Needs at least one kart: the map's player reference always names kart0.
std::string mapScene(int karts) {
    std::string s = R"({"objects": [
      {"id": "road", "name": "Road", "components": [{"type": "SplineFormer", "Loop": true,
        "WaypointsModule": {"Enabled": true, "WaypointsNumber": 100},
        "Nodes": [{"ref": "n0", "component": "SplineNode"}, {"ref": "n1", "component": "SplineNode"},
                  {"ref": "n2", "component": "SplineNode"}, {"ref": "n3", "component": "SplineNode"}]}]},
      {"id": "n0", "name": "n0", "parent": "road", "position": [50, 0, 0], "components": [{"type": "SplineNode", "SplineFormer": {"ref": "road", "component": "SplineFormer"}}]},
      {"id": "n1", "name": "n1", "parent": "road", "position": [0, 0, 50], "components": [{"type": "SplineNode", "SplineFormer": {"ref": "road", "component": "SplineFormer"}}]},
      {"id": "n2", "name": "n2", "parent": "road", "position": [-50, 0, 0], "components": [{"type": "SplineNode", "SplineFormer": {"ref": "road", "component": "SplineFormer"}}]},
      {"id": "n3", "name": "n3", "parent": "road", "position": [50, 0, 0], "components": [{"type": "SplineNode", "SplineFormer": {"ref": "road", "component": "SplineFormer"}}]},
      {"id": "text", "name": "Standings", "components": [{"type": "TextMesh"}]})";
    std::string places;
    // One pass fills two lists. Every kart object starts with a comma because the text object
    // precedes it, while the entries in places take one only from the second kart on. References
    // use the id (kart1), whereas lookups in RaceMapFrame use the name (Kart1).
    for (int k = 0; k < karts; ++k) {
        const std::string id = "kart" + std::to_string(k);
        s += ",\n{\"id\": \"" + id + "\", \"name\": \"Kart" + std::to_string(k) + "\"}";
        places += std::string(k ? ", " : "") + "{\"KartTransform\": {\"ref\": \"" + id + "\"}}";
    }
    s += ",\n{\"id\": \"map\", \"name\": \"Map\", \"components\": [{\"type\": \"WaypointMap\", "
         "\"_splineFormer\": {\"ref\": \"road\", \"component\": \"SplineFormer\"}, \"_places\": [" +
         places +
         "], \"_text\": {\"ref\": \"text\", \"component\": \"TextMesh\"}, \"_player\": {\"ref\": \"kart0\"}}]}]}";
    return s;
}

// The map's own per-frame work (ranking, 8 tracked queries, dots, standings text) with the karts moved along the
// track between frames; the engine's frame loop is not part of it.
void RaceMapFrame(benchmark::State& state) {
    const int karts = static_cast<int>(state.range(0));
    kb::test::TestWorld w;
    w.load(mapScene(karts));
    w.step();
    // Puts the map's road on the same radius 50 ring that lap() circles, in place of the path from
    // the scene's four nodes.
    pathtest::setPath(*w.component<SplineFormer>("Road").WaypointsModule, pathtest::ring(100, 50.0f), true);
    w.step();
    auto& map = w.component<Curvewright::Demos::Scripts::WaypointMap>("Map");
    std::vector<kb::Transform*> kart;
    // Looked up once here, so that finding objects by name is not timed.
    for (int k = 0; k < karts; ++k) kart.push_back(&w.object("Kart" + std::to_string(k)).transform());
    const std::vector<Vector3> points = lap(4000);
    size_t i = 0;
    for (auto _ : state) {
        // Multiplying before dividing keeps the fractions of a step: at i = 10 kart 3 is at 10 *
        // 13 / 10 + 291 = point 304. Dividing first would give 13 / 10 = 1 and the same speed to
        // all eight karts. These moves are inside the timed loop.
        for (int k = 0; k < karts; ++k)  // spread out, at slightly different speeds, so the ranking changes
            kart[static_cast<size_t>(k)]->setPosition(
                points[(i * static_cast<size_t>(10 + k) / 10 + static_cast<size_t>(k) * 97) % points.size()]);
        map.onFrame();
        ++i;
    }
    benchmark::DoNotOptimize(w.component<kb::TextMesh>("Standings").text.size());
}
BENCHMARK(RaceMapFrame)->Arg(8)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
