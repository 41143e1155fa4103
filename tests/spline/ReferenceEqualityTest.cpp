// The fast paths (indexed segment lookup, per-u frames, grid welding, buffer reuse) against the straightforward
// algorithms, on random splines: the meshes, the copies and the waypoints must be identical to the bit.
#include <gtest/gtest.h>

#include <random>

#include "spline/SplineFormer.h"
#include "tests/spline/ReferenceSpline.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"

namespace {

using splinetest::firstDifference;
using ManagedMesh = SplineFormer::ManagedMesh;

// The names handed to randomSpline; each has to be registered by addMeshes before the scene is
// loaded.
const std::vector<std::string> kMeshes = {"test/ring.obj", "test/strip.obj", "test/random.obj", "test/dense.obj",
                                          "test/small.obj"};

// The random mesh draws from `rng`, so this call moves the generator on and affects the spline
// drawn after it. Moving the call, or adding another draw, changes all the later trials.
void addMeshes(kb::World& world, std::mt19937& rng) {
    splinetest::addMesh(world, "test/ring.obj", splinetest::ringMesh(24, 4, 2.0f));
    splinetest::addMesh(world, "test/strip.obj", splinetest::stripMesh(40, 3.0f));
    splinetest::addMesh(world, "test/random.obj", splinetest::randomMesh(rng, 60, 40));
    // Vertices closer than most welding distances, so welds chain and the order of the pairs matters.
    splinetest::addMesh(world, "test/dense.obj", splinetest::ringMesh(32, 3, 0.2f, 0.3f, 0.2f));
    splinetest::addMesh(world, "test/small.obj", splinetest::ringMesh(8, 2, 1.0f));
}

// Checks the pointer before reading through it. A failed assertion returns from this helper only,
// and the test goes on with the next array.
template <class T>
void expectSame(const SplineFormer::Array<T>& expected, const std::vector<T>& actual, const std::string& what) {
    ASSERT_TRUE(expected) << what;
    const auto d = firstDifference(*expected, actual);
    EXPECT_FALSE(d) << what << ": " << *d;
}

// For the copies, whose arrays are pointers too: checks the actual side, then hands over to the
// overload above.
template <class T>
void expectSame(const SplineFormer::Array<T>& expected, const SplineFormer::Array<T>& actual, const std::string& what) {
    ASSERT_TRUE(actual) << what;
    expectSame(expected, *actual, what);
}

TEST(SplineReferenceTest, FastRebuildAndSamplingMatchTheReferenceOnRandomSplines) {
    // The fixed seed makes every run draw the same splines, so a trial number from a failure can
    // be run again.
    std::mt19937 rng(20240611);
    // Tallies over all trials, checked at the end, so that the test cannot pass on splines that
    // never weld, loop or use the roller coaster code. The first counts groups, the other two
    // count trials.
    int weldedSeams = 0, rollerCoasters = 0, loops = 0;
    for (int trial = 0; trial < 80; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        kb::test::TestWorld w;
        addMeshes(w.world(), rng);
        const splinetest::SplineSpec spec = splinetest::randomSpline(rng, kMeshes);
        // Trials 0, 3, 6 and so on run with playing off, so both modes are compared.
        w->setPlaying(trial % 3 != 0);
        w.load(splinetest::sceneText(spec));
        w.step();
        SplineFormer& sf = w.component<SplineFormer>("Road");
        loops += sf.Loop;
        rollerCoasters += sf.RollerCoasterFix;

        // One more rebuild from a known state, against the reference from the same state.
        const bool flipBefore = sf.FlipNext();
        // The flip flag and the direction feed into the loft, so both are read before the rebuild
        // and handed to the reference as its starting state.
        const kb::Vector3 directionBefore = sf.LoftDirection;
        sf.RebuildAllGroups();
        bool flip = flipBefore;
        kb::Vector3 direction = directionBefore;
        for (size_t g = 0; g < sf.LoftingGroups->size(); ++g) {
            SplineFormer::LoftingGroup& group = *(*sf.LoftingGroups)[g];
            // A skipped group leaves the carried flip and direction as they are for the next valid
            // one.
            if (!group.IsValid()) continue;
            SCOPED_TRACE("group " + std::to_string(g));
            const reference::Loft expected = reference::loft(sf, group, flip, direction);
            // The groups form a chain: the flip that one ends with is where the next one starts,
            // so they must be lofted in list order.
            flip = expected.flipNext;
            // Later groups start from the normalised direction, and loft normalises it again. In a
            // comparison to the bit even that second rounding can show.
            direction = direction.normalized();
            const kb::Mesh& mesh = *group.ResultMesh;
            expectSame(expected.combined.vertices, mesh.vertices(), "vertices");
            expectSame(expected.combined.triangles, mesh.triangles(), "triangles");
            expectSame(expected.combined.uv, mesh.uv(), "uv");
            expectSame(expected.combined.normals, mesh.normals(), "normals");
            expectSame(expected.combined.tangents, mesh.tangents(), "tangents");
            // Fatal, because the loop below indexes both lists with the same counter.
            ASSERT_EQ(expected.copies.size(), group.ResultSegments->size());
            for (size_t c = 0; c < expected.copies.size(); ++c) {
                const ManagedMesh& copy = *(*group.ResultSegments)[c];
                expectSame(expected.copies[c].vertices, copy.vertices, "copy vertices");
                expectSame(expected.copies[c].normals, copy.normals, "copy normals");
                expectSame(expected.copies[c].tangents, copy.tangents, "copy tangents");
            }
            // Counts only groups with two copies or more, since a single copy has no seam with
            // another.
            if (group.Weld && expected.copies.size() > 1) ++weldedSeams;
        }
        // The flip left after the last group must agree as well, as the next rebuild starts from
        // it.
        EXPECT_EQ(flip, sf.FlipNext());

        // The small counts are the edge cases: no points, one point with no interval to divide,
        // and the two ends alone.
        for (int n : {0, 1, 2, 7, 64}) {
            const auto d = firstDifference(reference::splinePoints(sf, n), sf.GetSplinePoints(n));
            EXPECT_FALSE(d) << "GetSplinePoints(" << n << "): " << *d;
        }

        const WaypointsModule& module = *sf.WaypointsModule;
        if (module.Enabled) {
            const reference::Path path = reference::waypoints(sf, module);
            EXPECT_EQ(path.loop, module.Looped());
            // An exact comparison of floats, so the reference has to add up the distances in the
            // same order as the module.
            EXPECT_EQ(path.pathLength, module.PathLength());
            std::vector<kb::Vector3> positions;
            std::vector<float> distances;
            for (const auto& wp : module.Waypoints()) {
                positions.push_back(wp->Position);
                distances.push_back(wp->DistancePosition);
            }
            auto d = firstDifference(path.positions, positions);
            EXPECT_FALSE(d) << "waypoint positions: " << *d;
            d = firstDifference(path.distances, distances);
            EXPECT_FALSE(d) << "waypoint distances: " << *d;
        }
    }
    // The random cases reach what they are meant to reach.
    EXPECT_GT(weldedSeams, 20);
    EXPECT_GT(rollerCoasters, 10);
    EXPECT_GT(loops, 10);
}

// Sampling while a node added at run time is still fresh: the walk computes its values on the way, and the
// batch evaluation must see the same.
TEST(SplineReferenceTest, SamplingWithAFreshNodeMatchesTheReference) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 10; ++trial) {
        const splinetest::SplineSpec spec = splinetest::randomSpline(rng, {"test/small.obj"});
        // Two generators with the same seed give both worlds the same random mesh.
        std::mt19937 meshRngA(1), meshRngB(1);
        // Sampling can fill in the fresh node's values, so in a single world the first sampler
        // would do that work for the second. With a world each, both start from a fresh node.
        kb::test::TestWorld a, b;
        addMeshes(a.world(), meshRngA);
        addMeshes(b.world(), meshRngB);
        for (kb::test::TestWorld* w : {&a, &b}) {
            w->load(splinetest::sceneText(spec));
            w->step();
            SplineFormer& sf = w->component<SplineFormer>("Road");
            SplineNode* second = sf.Nodes[1].get();
            // Odd trials insert before the second node, even ones append at the end.
            SplineNode* added = sf.AddNodeImmediately(trial % 2 ? second : nullptr);
            // No step follows the move, as a frame could bring the node up to date before it is
            // sampled.
            added->transform().setPosition(added->transform().position() + kb::Vector3{3, 1, 2});
        }
        // The reference samples one world and the fast path the other; 33 points make the step
        // exactly 1/32.
        const auto expected = reference::splinePoints(b.component<SplineFormer>("Road"), 33);
        const auto actual = a.component<SplineFormer>("Road").GetSplinePoints(33);
        const auto d = firstDifference(expected, actual);
        EXPECT_FALSE(d) << "trial " << trial << ": " << *d;
    }
}

}  // namespace
