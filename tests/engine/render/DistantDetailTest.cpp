// Distant chunks are drawn from clustered triangles: fine detail folds away, large shapes keep their outline and
// facing, and the switch happens where one grid cell shows smaller than a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render/DistantDetail.h"
#include "platform/GameObject.h"
#include "platform/render/Camera.h"
#include "tests/support/TestWorld.h"

using namespace kb;
using render::clusteredTriangles;

namespace {

// Checks triangle clustering on small meshes built in code. The helpers make a flat grid and a
// closed box as positions plus 16-bit indices; the tests pass these to clusteredTriangles with a
// cell size and judge the index list that comes back. That list still refers to the input's
// positions, so normals and areas are measured by looking the new indices up in the old vertices.
// The last test needs no mesh: it compares subPixelDistance with what a real camera projects.
struct TriangleList {
    std::vector<Vector3> positions;
    std::vector<std::uint16_t> indices;
};

// An n x n grid of quads over [0, size] in x and z, front faces up (cross(b - a, c - a) along +y).
TriangleList grid(int n, float size) {
    TriangleList t;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) t.positions.push_back({size * i / n, 0, size * j / n});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Rows hold n + 1 vertices, so c lies one row beyond a. Indices are 16-bit, which
            // limits n to 255 (256 x 256 vertices).
            const auto a = static_cast<std::uint16_t>(j * (n + 1) + i);
            const auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + n + 1),
                       d = static_cast<std::uint16_t>(a + n + 2);
            t.indices.insert(t.indices.end(), {a, c, b, b, c, d});
        }
    return t;
}

// A closed box with corners lo and hi: 12 triangles over 8 shared corners.
TriangleList box(const Vector3& lo, const Vector3& hi) {
    TriangleList t;
    // The bits of k choose the corner: 1 for x, 2 for y, 4 for z. Corner 5 is therefore (hi.x,
    // lo.y, hi.z).
    for (int k = 0; k < 8; ++k) t.positions.push_back({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z});
    t.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return t;
}

// Takes i as an offset into idx, not a triangle number. The result is not normalised: its length
// is twice the triangle's area.
Vector3 faceNormal(const TriangleList& t, const std::vector<std::uint16_t>& idx, size_t i) {
    const Vector3 &a = t.positions[idx[i]], &b = t.positions[idx[i + 1]], &c = t.positions[idx[i + 2]];
    return Vector3::cross(b - a, c - a);
}

}  // namespace

TEST(DistantDetail, FineGridFoldsIntoFewerTrianglesThatStillCoverItFacingUp) {
    const TriangleList g = grid(20, 2.0f);  // 0.1 apart
    const auto coarse = clusteredTriangles(g.positions, g.indices.data(), g.indices.size(), 0.5f);
    ASSERT_EQ(coarse.size() % 3, 0u);
    EXPECT_LT(coarse.size() * 10, g.indices.size()) << "800 triangles in cells of 0.5 should fold to a few dozen";
    float area = 0;
    for (size_t i = 0; i < coarse.size(); i += 3) {
        // Must stop the test on failure, since faceNormal uses these indices unchecked.
        for (size_t k = 0; k < 3; ++k) ASSERT_LT(coarse[i + k], g.positions.size());
        const Vector3 n = faceNormal(g, coarse, i);
        EXPECT_GT(n.y, 0.0f) << "triangle " << i / 3 << " turned over";
        area += n.y * 0.5f;
    }
    // Stand-ins are the first vertex met in each cell, so the outline moves inwards by under a cell.
    EXPECT_GT(area, 1.5f * 1.5f);
    // More than the grid's own 2 x 2 would mean that triangles overlap.
    EXPECT_LE(area, 4.0f + 1e-4f);
}

TEST(DistantDetail, PartsThinnerThanACellVanishAndLargeOnesStayAsTheyAre) {
    struct Case {
        const char* name;
        Vector3 lo, hi;
        bool vanishes;
    };
    const Case cases[] = {
        {"post within one cell", {0.1f, 0.1f, 0.1f}, {0.3f, 0.4f, 0.2f}, true},
        {"rail thinner than a cell in two axes", {0.05f, 0.05f, 0.0f}, {0.4f, 0.45f, 4.0f}, true},
        {"crate much larger than a cell", {0.2f, 0.2f, 0.2f}, {3.3f, 2.7f, 4.1f}, false},
    };
    for (const Case& c : cases) {
        const TriangleList b = box(c.lo, c.hi);
        const auto coarse = clusteredTriangles(b.positions, b.indices.data(), b.indices.size(), 0.5f);
        if (c.vanishes) {
            EXPECT_TRUE(coarse.empty()) << c.name;
        } else {
            EXPECT_EQ(coarse.size(), b.indices.size()) << c.name;
            std::set<std::array<std::uint16_t, 3>> in, out;
            for (size_t i = 0; i < coarse.size(); i += 3) {
                std::array<std::uint16_t, 3> a{b.indices[i], b.indices[i + 1], b.indices[i + 2]};
                std::array<std::uint16_t, 3> o{coarse[i], coarse[i + 1], coarse[i + 2]};
                // Rotating puts the smallest index first without changing the winding: {6, 2, 4}
                // becomes {2, 4, 6}, never {2, 6, 4}. The output goes in unrotated, so it must
                // already lead with its smallest index.
                std::rotate(a.begin(), std::min_element(a.begin(), a.end()), a.end());
                in.insert(a);
                out.insert(o);
            }
            EXPECT_EQ(in, out) << c.name << ": same triangles, same winding";
        }
    }
}

TEST(DistantDetail, RepeatedTrianglesAreKeptOnceAndNoCellSizeKeepsEverything) {
    // Two copies of one fine strip over the same place fold onto the same stand-ins.
    TriangleList g = grid(4, 2.0f);
    // Taken before the list grows: it bounds the copying loop and later limits the first call to
    // one copy.
    const size_t n = g.indices.size();
    for (size_t i = 0; i < n; ++i) g.indices.push_back(g.indices[i]);
    const auto once = clusteredTriangles(g.positions, g.indices.data(), n, 0.5f);
    const auto twice = clusteredTriangles(g.positions, g.indices.data(), g.indices.size(), 0.5f);
    EXPECT_EQ(once, twice);
    for (float cell : {0.0f, -1.0f, NAN, INFINITY}) {
        const auto same = clusteredTriangles(g.positions, g.indices.data(), g.indices.size(), cell);
        // Equal to the doubled list, so repeats are not removed here either.
        EXPECT_EQ(same, g.indices) << "cell " << cell;
    }
}

TEST(DistantDetail, SubPixelDistanceIsWhereACellProjectsToOnePixel) {
    test::TestWorld w;
    for (const auto& [fov, size] : {std::pair{60.0f, Vector2{1280, 720}}, std::pair{90.0f, Vector2{720, 1280}}}) {
        w.world().input().setScreenSize(size);
        GameObject& g = w.world().createObject("camera");
        Camera& cam = g.addComponent<Camera>();
        cam.fieldOfView = fov;
        cam.farClipPlane = 5000;
        // At 90 degrees and 1280 rows this is 0.5 * 1280 / (2 * tan 45) = 320, well inside the far
        // plane.
        const float d = render::subPixelDistance(0.5f, fov, static_cast<int>(size.y));
        const float pixels = cam.worldToScreenPoint({0, 0.25f, d}).y - cam.worldToScreenPoint({0, -0.25f, d}).y;
        EXPECT_NEAR(pixels, 1.0f, 1e-3f) << "fov " << fov;
    }
    EXPECT_TRUE(std::isinf(render::subPixelDistance(0.5f, 0.0f, 720)));
}
