// Rebuild of a 30-node looped road lofted from a 200-vertex cross-section (160 copies of a 400-vertex slice,
// 64,000 vertices) with welding on, against the straightforward algorithms in the same run.
//
//   FullRebuild:  one per-frame step of a flagged spline (repair, node values, meshes, collider hand-over,
//                 waypoints), fast and reference.
//   Loft:         the mesh rebuild of the lofting group alone, fast and reference.
// Before timing, the program checks that both produce identical meshes and waypoints; afterwards it prints the
// vertices per second and the speed-ups of the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/Log.h"
#include "spline/SplineFormer.h"
#include "tests/support/TestWorld.h"
// The reference algorithms and the scene helpers of the spline tests, built into this program.
#include "tests/spline/ReferenceSpline.cpp"
#include "tests/spline/SplineFixtures.cpp"

namespace {

constexpr int kNodes = 30;
constexpr int kCrossSection = 200;
constexpr int kCopies = 160;

struct Road {
    kb::test::TestWorld world;
    SplineFormer* spline = nullptr;
    kb::MeshPtr referenceMesh = kb::Mesh::create("reference");

    Road() {
        kb::log::setConsoleEnabled(false);
        splinetest::addMesh(world.world(), "bench/slice.obj", splinetest::stripMesh(kCrossSection, 2.5f, 9.0f));
        splinetest::SplineSpec s;
        s.loop = true;
        s.segmentsNumber = kCopies;
        for (int i = 0; i < kNodes; ++i) {
            const float a = 2.0f * kb::math::Pi * static_cast<float>(i) / kNodes;
            const float r = 60.0f + 12.0f * std::sin(3.0f * a);
            s.nodes.push_back({{r * std::cos(a), 4.0f * std::sin(2.0f * a), r * std::sin(a)}});
        }
        splinetest::GroupSpec g;
        g.segmentMesh = "bench/slice.obj";
        g.weld = true;
        g.weldingDistance = 0.01f;
        s.groups.push_back(g);
        s.waypointsEnabled = true;
        s.waypointsNumber = 100;
        world.load(splinetest::sceneText(s));
        world.step();
        spline = &world.component<SplineFormer>("Road");
    }
    SplineFormer::LoftingGroup& group() { return *(*spline->LoftingGroups)[0]; }

    // The reference per-frame step: the same repair and node values, the reference mesh rebuild handed to the
    // filter and collider the same way, and the reference waypoints.
    reference::Path referenceRebuild() {
        spline->RecalculateValues();
        referenceLoft();
        return reference::waypoints(*spline, *spline->WaypointsModule);
    }
    void referenceLoft() {
        SplineFormer::LoftingGroup& g = group();
        const reference::Loft loft = reference::loft(*spline, g, spline->FlipNext(), spline->LoftDirection);
        kb::Mesh& m = *referenceMesh;
        m.clear();
        m.setVertices(*loft.combined.vertices);
        m.setTriangles(*loft.combined.triangles);
        m.setUv(*loft.combined.uv);
        m.setNormals(*loft.combined.normals);
        m.setTangents(*loft.combined.tangents);
        m.recalculateBounds();
        m.markNotSaved();
        if (kb::MeshFilter* f = g.MeshFilter.get()) {
            f->setSharedMesh(nullptr);
            f->setSharedMesh(referenceMesh);
        }
        if (kb::MeshCollider* c = g.MeshCollider.get()) {
            c->setSharedMesh(nullptr);
            c->setSharedMesh(referenceMesh);
        }
    }
    int vertices() { return group().ResultMesh->vertexCount(); }
};

Road& road() {
    static Road r;
    return r;
}

void BM_FullRebuild_Fast(benchmark::State& state) {
    Road& r = road();
    for (auto _ : state) {
        r.spline->InvalidateMesh();
        r.spline->onFrame();
    }
    state.SetItemsProcessed(state.iterations() * r.vertices());
}
BENCHMARK(BM_FullRebuild_Fast)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FullRebuild_Reference(benchmark::State& state) {
    Road& r = road();
    for (auto _ : state) benchmark::DoNotOptimize(r.referenceRebuild());
    state.SetItemsProcessed(state.iterations() * r.vertices());
}
BENCHMARK(BM_FullRebuild_Reference)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_Loft_Fast(benchmark::State& state) {
    Road& r = road();
    for (auto _ : state) r.spline->RebuildAllGroups();
    state.SetItemsProcessed(state.iterations() * r.vertices());
}
BENCHMARK(BM_Loft_Fast)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Loft_Reference(benchmark::State& state) {
    Road& r = road();
    for (auto _ : state) r.referenceLoft();
    state.SetItemsProcessed(state.iterations() * r.vertices());
}
BENCHMARK(BM_Loft_Reference)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Keeps the medians for the summary.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;  // seconds
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime() / 1e3;  // ms -> s
        ConsoleReporter::ReportRuns(runs);
    }
};

bool identical() {
    Road& r = road();
    const bool flip = r.spline->FlipNext();
    const kb::Vector3 direction = r.spline->LoftDirection;
    r.spline->InvalidateMesh();
    r.spline->onFrame();
    const reference::Loft loft = reference::loft(*r.spline, r.group(), flip, direction);
    const kb::Mesh& m = *r.group().ResultMesh;
    bool same = !splinetest::firstDifference(*loft.combined.vertices, m.vertices()) &&
                !splinetest::firstDifference(*loft.combined.triangles, m.triangles()) &&
                !splinetest::firstDifference(*loft.combined.uv, m.uv()) &&
                !splinetest::firstDifference(*loft.combined.normals, m.normals()) &&
                !splinetest::firstDifference(*loft.combined.tangents, m.tangents());
    const reference::Path path = reference::waypoints(*r.spline, *r.spline->WaypointsModule);
    const auto& wps = r.spline->WaypointsModule->Waypoints();
    same = same && path.positions.size() == wps.size() && path.pathLength == r.spline->WaypointsModule->PathLength();
    for (size_t i = 0; same && i < wps.size(); ++i)
        same = wps[i]->Position == path.positions[i] && wps[i]->DistancePosition == path.distances[i];
    std::printf("road: %d nodes, loop, %d-vertex cross-section, %d copies, %d vertices, welding on\n", kNodes,
                kCrossSection, r.group().ActiveSegmentsNumber, r.vertices());
    std::printf("fast and reference output identical: %s\n", same ? "yes" : "NO");
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!identical()) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what) {
        const std::string fast = std::string("BM_") + what + "_Fast", ref = std::string("BM_") + what + "_Reference";
        if (!reporter.medians.count(fast) || !reporter.medians.count(ref)) return;
        const double f = reporter.medians[fast], r = reporter.medians[ref];
        std::printf("%-12s median fast %.3f ms, reference %.2f ms: %.1fx faster, %.1f M vertices/s\n", what, f * 1e3,
                    r * 1e3, r / f, road().vertices() / f / 1e6);
    };
    ratio("FullRebuild");
    ratio("Loft");
    benchmark::Shutdown();
    return 0;
}
