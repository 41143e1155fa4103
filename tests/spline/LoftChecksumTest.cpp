// The lofted meshes and the waypoints of the shipped tracks and of seeded random splines, against checksums
// recorded from the build before per-node widths and the curve existed: with every width at 1 the output must
// stay the same to the bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "spline/SplineFormer.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"
#include "waypoints/WaypointsModule.h"

namespace {

// FNV-1a over the bytes of every array, in order.
class Checksum {
public:
    // Works byte by byte with XOR first and the multiplication after it, so both the values and
    // their order count. Repeated calls continue from the same state.
    void add(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
    }
    template <class T>
    void add(const std::vector<T>& v) {
        // The length goes in before the contents, so moving a value from one array to the next
        // changes the result: {1, 2}, {3} and {1}, {2, 3} hold the same bytes otherwise.
        const std::uint64_t n = v.size();
        add(&n, sizeof n);
        // The raw memory is hashed, so T must have no padding, whose bytes would be undefined. An
        // empty vector adds its length and nothing more.
        if (!v.empty()) add(v.data(), v.size() * sizeof(T));
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// Visits splines, groups and waypoints in their stored order, so a change in order alters the sum
// just as a changed vertex does.
std::uint64_t checksumOf(kb::World& world) {
    Checksum c;
    for (SplineFormer* sf : world.findAll<SplineFormer>()) {
        if (sf->LoftingGroups)
            for (const auto& g : *sf->LoftingGroups) {
                // Groups that lofted nothing add no bytes at all, not even a marker.
                if (!g || !g->ResultMesh) continue;
                const kb::Mesh& m = *g->ResultMesh;
                c.add(m.vertices());
                c.add(m.normals());
                c.add(m.tangents());
                c.add(m.uv());
                c.add(m.triangles());
            }
        if (sf->WaypointsModule)
            for (const auto& w : sf->WaypointsModule->Waypoints()) {
                // The two fields are added separately; hashing whole waypoints would take in
                // unrelated members.
                c.add(&w->Position, sizeof w->Position);
                c.add(&w->DistancePosition, sizeof w->DistancePosition);
            }
    }
    return c.value();
}

std::string hex(std::uint64_t v) {
    // Room for "0x", 16 digits and the terminator, 19 characters in all.
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

struct ShippedCase {
    const char* scene;
    std::uint64_t checksum;
};

class ShippedTrackChecksumTest : public testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedTrackChecksumTest, LoftsAndSamplesAsBefore) {
    kb::test::TestWorld w;
    // Play mode is set before loading, so the splines start up in it.
    w->setPlaying(true);
    w->loadSceneFile(w->assetRoot() / GetParam().scene);
    w.step(2);
    // Compared as text so that a failure prints the sum in the form used in the table.
    EXPECT_EQ(hex(GetParam().checksum), hex(checksumOf(w.world()))) << GetParam().scene;
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedTrackChecksumTest,
                         testing::Values(ShippedCase{"scenes/level_01.json", 0x019e3f809eb5044aull},
                                         ShippedCase{"scenes/level_05.json", 0xe2c540243efaa8f7ull},
                                         ShippedCase{"scenes/level_06.json", 0x59f03352330fd1e8ull},
                                         ShippedCase{"scenes/level_12.json", 0x21f4c2979baac164ull},
                                         ShippedCase{"scenes/kart_race.json", 0xf419535b2791dd21ull}));

TEST(LoftChecksumTest, SeededRandomSplinesLoftAsBefore) {
    // Rolls, loops, roller-coaster frames, start and end pieces, welding and smoothing, all with widths of 1.
    const std::vector<std::string> meshes = {"test/ring.obj", "test/strip.obj", "test/random.obj"};
    // A fixed seed and a generator whose sequence the standard defines give the same numbers on
    // each run.
    std::mt19937 rng(314159);
    Checksum all;
    for (int trial = 0; trial < 40; ++trial) {
        kb::test::TestWorld w;
        splinetest::addMesh(w.world(), "test/ring.obj", splinetest::ringMesh(24, 4, 2.0f));
        splinetest::addMesh(w.world(), "test/strip.obj", splinetest::stripMesh(40, 3.0f));
        // Draws from the same generator as randomSpline below. Swapping the two, or drawing one
        // number more, changes this and all later trials.
        splinetest::addMesh(w.world(), "test/random.obj", splinetest::randomMesh(rng, 60, 40));
        splinetest::SplineSpec spec = splinetest::randomSpline(rng, meshes);
        spec.waypointsEnabled = true;
        spec.waypointsNumber = 20;
        w->setPlaying(true);
        w.load(splinetest::sceneText(spec));
        w.step(2);
        const std::uint64_t one = checksumOf(w.world());
        // Trial sums are hashed into one value in order, so a mismatch does not tell which trial
        // differs.
        all.add(&one, sizeof one);
    }
    EXPECT_EQ(hex(0x2a63d8a7dfc356cdull), hex(all.value()));
}

}  // namespace
