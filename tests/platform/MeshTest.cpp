/*
 * Checks the mesh container and the generators of primitive shapes through their public calls. The
 * container tests mostly start from one small quad, change it, and look at its channels, bounds
 * and version afterwards. The primitive tests, except the one for refused parameters, walk a
 * shared table of shapes and expected measures, each checking a different property: complete
 * channels, winding, closed surfaces, size or tangent direction. Volumes, areas and face
 * directions are worked out here from the vertex and triangle lists, so a generator is not judged
 * by its own figures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <tuple>

#include "platform/Mesh.h"
#include "platform/MeshPrimitives.h"

using namespace kb;

namespace {

// A quad of two triangles with every channel, named so errors can be checked for the name.
MeshPtr quad() {
    // Vertices go in first, because the other channels are checked against the vertex count and a
    // new count drops them. Bounds are left uncalculated on purpose: ClearAndBounds expects them
    // still at their default.
    auto m = Mesh::create("Quad");
    m->setVertices({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    // The winding agrees with the upward normals. For 0, 2, 1 the edges are (1, 0, 1) and (1, 0,
    // 0), and their cross product is (0, 1, 0).
    m->setTriangles({0, 2, 1, 0, 3, 2});
    m->setUv({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m->setNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    // With w = -1 the bitangent follows v: cross of normal (0, 1, 0) and tangent (1, 0, 0) is (0,
    // 0, -1), and times w it is (0, 0, 1), the way v grows in the uv above.
    m->setTangents({{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}});
    return m;
}

void expectSameData(const Mesh& a, const Mesh& b) {
    // Equality here is exact, with no tolerance. Version, name and flags are left out, since a
    // copy carries the same data under a different version.
    EXPECT_EQ(a.vertices(), b.vertices());
    EXPECT_EQ(a.triangles(), b.triangles());
    EXPECT_EQ(a.uv(), b.uv());
    EXPECT_EQ(a.normals(), b.normals());
    EXPECT_EQ(a.tangents(), b.tangents());
    EXPECT_EQ(a.bounds(), b.bounds());
}

}  // namespace

TEST(Mesh, SettersStoreEveryChannelAndPointerFormsCopy) {
    const std::vector<Vector3> v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<int> t{0, 1, 2};
    const std::vector<Vector2> uv{{0, 0}, {1, 0}, {0, 1}};
    const std::vector<Vector4> tan{{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
    Mesh m("Tri");
    m.setVertices(v.data(), v.size());
    m.setTriangles(t.data(), t.size());
    m.setUv(uv.data(), uv.size());
    m.setNormals(v.data(), v.size());
    m.setTangents(tan.data(), tan.size());
    EXPECT_EQ(m.vertexCount(), 3);
    EXPECT_EQ(m.triangleCount(), 1);
    EXPECT_EQ(m.vertices(), v);
    EXPECT_EQ(m.triangles(), t);
    EXPECT_EQ(m.uv(), uv);
    EXPECT_EQ(m.normals(), v);
    EXPECT_EQ(m.tangents(), tan);
    // Different addresses show that the pointer form took a copy, so the caller may change or free
    // its array afterwards.
    EXPECT_NE(m.vertices().data(), v.data());

    // The mesh's own data may be the source (a shorter run out of its own storage).
    m.setVertices(m.vertices().data() + 1, 2);
    // The old elements 1 and 2 must arrive as 0 and 1. A setter that emptied its storage before
    // reading the source would lose them.
    EXPECT_EQ(m.vertices(), (std::vector<Vector3>{{1, 0, 0}, {0, 1, 0}}));
    // A null pointer is accepted only together with a count of zero; null with a count of 3 is
    // among the refused cases further down.
    m.setVertices(nullptr, 0);
    EXPECT_EQ(m.vertexCount(), 0);
}

TEST(Mesh, VersionIncreasesOnEveryDataChange) {
    auto m = quad();
    // The changes run in this order on one mesh. The channel setters need the four vertices to be
    // there still, so clear has to stay last. The first two entries store the data the mesh
    // already has, and that counts as a change too.
    const std::vector<std::pair<const char*, std::function<void(Mesh&)>>> changes = {
        {"vertices", [](Mesh& x) { x.setVertices(std::vector<Vector3>(x.vertices())); }},
        {"vertices from pointer", [](Mesh& x) { x.setVertices(x.vertices().data(), x.vertices().size()); }},
        {"triangles",
         [](Mesh& x) {
             x.setTriangles({0, 1, 2});
         }},
        {"uv", [](Mesh& x) { x.setUv(std::vector<Vector2>(4)); }},
        {"normals", [](Mesh& x) { x.setNormals(std::vector<Vector3>(4)); }},
        {"tangents", [](Mesh& x) { x.setTangents(std::vector<Vector4>(4)); }},
        {"bounds", [](Mesh& x) { x.recalculateBounds(); }},
        {"clear", [](Mesh& x) { x.clear(); }},
    };
    for (const auto& [what, change] : changes) {
        // Read afresh on each pass, so every change must raise the version by itself and cannot
        // lean on an earlier one.
        const auto before = m->version();
        change(*m);
        EXPECT_GT(m->version(), before) << what;
    }
    // Versions are unique across meshes, so a cache keyed by version never mistakes one mesh for another.
    Mesh a, b;
    // Neither mesh has been touched, so a counter that started at the same value in each mesh
    // would fail here.
    EXPECT_NE(a.version(), b.version());
    const Mesh copy(*m);
    EXPECT_NE(copy.version(), m->version());
    expectSameData(copy, *m);
}

TEST(Mesh, RefusedChangesThrowAndLeaveTheMeshAsItWas) {
    struct Case {
        const char* what;
        std::function<void(Mesh&)> change;
        const char* culprit;  // must appear in the message, next to the mesh's name
    };
    // One element over the limit. The cases below capture this vector by reference, so it must
    // outlive them.
    const std::vector<Vector3> tooMany(Mesh::MaxVertices + 1);
    // The cases are split into three arrays by the exception type they must raise, because the
    // type is given once for each array in the loops at the end.
    const Case lengthCases[] = {
        {"65536 vertices", [&](Mesh& m) { m.setVertices(tooMany); }, "65536"},
        {"65536 vertices by pointer", [&](Mesh& m) { m.setVertices(tooMany.data(), tooMany.size()); }, "65536"},
    };
    const Case rangeCases[] = {
        {"index past the end",
         [](Mesh& m) {
             // The quad has vertices 0 to 3, so 4 is the first index out of range.
             m.setTriangles({0, 1, 4});
         },
         "index 4"},
        {"negative index",
         [](Mesh& m) {
             m.setTriangles({0, -1, 2});
         },
         "index -1"},
        {"index past the end by pointer",
         [](Mesh& m) {
             const int t[] = {7, 1, 2};
             m.setTriangles(t, 3);
         },
         "index 7"},
    };
    // These break a count rule or pass null: indices come in threes, and uv, normals and tangents
    // must have one entry for each of the quad's four vertices.
    const Case argumentCases[] = {
        {"partial triangle",
         [](Mesh& m) {
             m.setTriangles({0, 1});
         },
         "2 triangle indices"},
        {"uv count", [](Mesh& m) { m.setUv(std::vector<Vector2>(3)); }, "3 uv"},
        {"normal count", [](Mesh& m) { m.setNormals(std::vector<Vector3>(5)); }, "5 normals"},
        {"tangent count", [](Mesh& m) { m.setTangents(std::vector<Vector4>(1)); }, "1 tangents"},
        {"null vertices", [](Mesh& m) { m.setVertices(nullptr, 3); }, "null"},
    };
    // The second argument is a throwaway value that serves only to name the type: passing
    // std::length_error("") makes Exception std::length_error inside the lambda.
    auto check = [](const Case& c, auto exceptionTag) {
        using Exception = decltype(exceptionTag);
        auto m = quad();
        // Gives the quad bounds that differ from the default, so a refused change that reset them
        // would show up in the comparison.
        m->recalculateBounds();
        const Mesh before(*m);
        // Kept apart from the copy, because a copy gets a version of its own.
        const auto version = m->version();
        try {
            c.change(*m);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const Exception& e) {
            // This handler has to stand before the one for std::exception, which would otherwise
            // catch the expected type as well.
            EXPECT_NE(std::string(e.what()).find("\"Quad\""), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.culprit), std::string::npos) << c.what << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": wrong exception type: " << e.what();
        }
        // Runs after each outcome, refusal or not. A setter that stored the new data first and
        // checked it later would be caught here.
        expectSameData(*m, before);
        EXPECT_EQ(m->version(), version) << c.what;
    };
    for (const Case& c : lengthCases) check(c, std::length_error(""));
    for (const Case& c : rangeCases) check(c, std::out_of_range(""));
    for (const Case& c : argumentCases) check(c, std::invalid_argument(""));
}

TEST(Mesh, HoldsExactlyTheSixteenBitLimit) {
    Mesh m;
    m.setVertices(std::vector<Vector3>(Mesh::MaxVertices));
    // The highest index in a full mesh is 65534, so the value 65535 never has to serve as an
    // index.
    m.setTriangles({0, 1, Mesh::MaxVertices - 1});
    EXPECT_EQ(m.vertexCount(), 65535);
    EXPECT_EQ(m.triangles()[2], 65534);
}

TEST(Mesh, NewVertexCountDropsTheChannelsOfTheOldVertices) {
    auto m = quad();
    m->setVertices(std::vector<Vector3>(4, Vector3(2, 2, 2)));  // same count: moved in place
    EXPECT_EQ(m->triangles().size(), 6u);
    EXPECT_EQ(m->uv().size(), 4u);
    EXPECT_EQ(m->normals().size(), 4u);
    EXPECT_EQ(m->tangents().size(), 4u);

    // Going from four vertices to three would leave triangles that name index 3, past the new end,
    // and channels one entry too long, so all of them are emptied.
    m->setVertices(std::vector<Vector3>(3));
    EXPECT_TRUE(m->triangles().empty());
    EXPECT_TRUE(m->uv().empty());
    EXPECT_TRUE(m->normals().empty());
    EXPECT_TRUE(m->tangents().empty());
}

TEST(Mesh, ClearAndBounds) {
    auto m = quad();
    m->markDynamic();
    m->markNotSaved();
    EXPECT_EQ(m->bounds(), Bounds{});  // bounds follow recalculateBounds() only
    m->recalculateBounds();
    // Extents are half the size: the quad runs from 0 to 1 in x and z, which gives centre 0.5 and
    // extents 0.5.
    EXPECT_EQ(m->bounds().center, Vector3(0.5f, 0, 0.5f));
    EXPECT_EQ(m->bounds().extents, Vector3(0.5f, 0, 0.5f));

    // Each axis has its extremes on different vertices, so minimum and maximum must be gathered
    // per component: x from -3 to 4, y from -1 to 1, z from 0 to 8.
    m->setVertices({{-3, 1, 2}, {4, -1, 2}, {0, 0, 8}, {0, 0, 0}});
    m->recalculateBounds();
    EXPECT_EQ(m->bounds().min(), Vector3(-3, -1, 0));
    EXPECT_EQ(m->bounds().max(), Vector3(4, 1, 8));

    m->clear();
    EXPECT_EQ(m->vertexCount(), 0);
    EXPECT_TRUE(m->triangles().empty() && m->uv().empty() && m->normals().empty() && m->tangents().empty());
    EXPECT_EQ(m->bounds(), Bounds{});
    // Clearing removes the data but not the identity: the name and both flags stay as they were
    // set.
    EXPECT_EQ(m->name(), "Quad");
    EXPECT_TRUE(m->isDynamic());
    EXPECT_FALSE(m->isSaved());
    // With no vertices there is no minimum or maximum to find, and the result must be the default
    // bounds rather than leftover starting values.
    m->recalculateBounds();
    EXPECT_EQ(m->bounds(), Bounds{});
    EXPECT_TRUE(Mesh().isSaved());
    EXPECT_FALSE(Mesh().isDynamic());
}

TEST(Mesh, ValidForCollision) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // An empty reason marks a mesh that must pass; otherwise it is a piece of text the explanation
    // has to contain.
    struct Case {
        const char* what;
        std::function<void(Mesh&)> change;
        const char* reason;  // empty when valid
    };
    const Case cases[] = {
        {"quad", [](Mesh&) {}, ""},
        {"no triangles", [](Mesh& m) { m.setTriangles(std::vector<int>{}); }, "no triangles"},
        {"empty", [](Mesh& m) { m.clear(); }, "no triangles"},
        {"NaN vertex",
         [&](Mesh& m) {
             // The setter takes the NaN without complaint; finding it is left to
             // isValidForCollision(). The triangle set next uses the bad vertex.
             m.setVertices({{0, 0, 0}, {1, 0, 0}, {1, nan, 1}, {0, 0, 1}});
             m.setTriangles({0, 2, 1});
         },
         "vertex 2"},
        {"infinite vertex",
         [&](Mesh& m) {
             m.setVertices({{0, 0, 0}, {inf, 0, 0}, {1, 0, 1}, {0, 0, 1}});
             m.setTriangles({0, 2, 1});
         },
         "vertex 1"},
    };
    for (const Case& c : cases) {
        auto m = quad();
        c.change(*m);
        // Starts with old text to show that a valid mesh empties the string rather than leaving it
        // untouched.
        std::string why = "stale";
        const bool valid = m->isValidForCollision(&why);
        EXPECT_EQ(valid, std::string(c.reason).empty()) << c.what;
        if (valid) {
            EXPECT_TRUE(why.empty()) << c.what;
        } else {
            EXPECT_NE(why.find("\"Quad\""), std::string::npos) << c.what << ": " << why;
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        }
        // The explanation is optional, and leaving it out must not change the answer.
        EXPECT_EQ(m->isValidForCollision(), valid);
    }
}

// ---- primitives -------------------------------------------------------------------------------------------

namespace {

// Zero has a special meaning in two fields: a size of 0 on an axis leaves that axis unchecked, and
// a tolerance of 0 skips the comparison of volume or area.
struct PrimitiveCase {
    const char* label;
    std::function<MeshPtr()> make;
    bool closed;
    Vector3 size;     // of the bounds
    float volume;     // enclosed (closed) or area (open)
    float tolerance;  // relative
};

// Adds up the signed tetrahedra between the origin and each triangle. For a centred unit box each
// face gives 1 x 0.5 / 3 = 1/6, and six faces make 1. The sum is a volume only for a closed
// surface, and it turns negative when the winding is reversed.
float signedVolume(const Mesh& m) {
    double v = 0;
    const auto& p = m.vertices();
    const auto& t = m.triangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
        v += Vector3::dot(p[t[i]], Vector3::cross(p[t[i + 1]], p[t[i + 2]])) / 6.0;
    }
    return static_cast<float>(v);
}

// Half the length of the cross product of two edges is a triangle's area. It has no sign, so it
// says nothing about which way the triangle faces.
float area(const Mesh& m) {
    double a = 0;
    const auto& p = m.vertices();
    const auto& t = m.triangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
        a += 0.5 * Vector3::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]).magnitude();
    }
    return static_cast<float>(a);
}

// Rounds a position to steps of 0.0001, so 0.5 becomes 5000. Vertices that share a place but
// differ in normal or uv, or by a rounding error, then get the same key.
std::tuple<long, long, long> key(const Vector3& v) {
    return {std::lround(v.x * 1e4f), std::lround(v.y * 1e4f), std::lround(v.z * 1e4f)};
}

const float Sqrt3 = std::sqrt(3.0f);

// Holds makers rather than finished meshes, so each test builds its own. The coarse shapes have
// exact volumes and tight tolerances: the prism is 1.299 x 2 = 2.598. The fine ones are compared
// with the smooth formula and allowed 1 percent, since flat facets enclose slightly less.
std::vector<PrimitiveCase> primitiveCases() {
    return {
        {"unit box", [] { return primitives::box(); }, true, {1, 1, 1}, 1.0f, 1e-5f},
        {"box 2x3x4",
         [] {
             return primitives::box({2, 3, 4});
         },
         true,
         {2, 3, 4},
         24.0f,
         1e-5f},
        // Four slices and two rings make an octahedron: volume 4/3 r^3.
        {"sphere as octahedron", [] { return primitives::sphere(1.0f, 4); }, true, {2, 2, 2}, 4.0f / 3.0f, 1e-4f},
        {"sphere minimal", [] { return primitives::sphere(0.5f, 3); }, true, {0, 1, 0}, 0.0f, 0.0f},
        {"sphere fine",
         [] { return primitives::sphere(1.5f, 96); },
         true,
         {3, 3, 3},
         4.0f / 3.0f * math::Pi * 1.5f * 1.5f * 1.5f,
         0.01f},
        // Three slices make a triangular prism: base (3 sqrt 3 / 4) r^2.
        {"cylinder as prism",
         [] { return primitives::cylinder(1.0f, 2.0f, 3); },
         true,
         {0, 2, 0},
         0.75f * Sqrt3 * 2.0f,
         1e-4f},
        {"cylinder fine",
         [] { return primitives::cylinder(0.5f, 3.0f, 128); },
         true,
         {1, 3, 1},
         math::Pi * 0.25f * 3.0f,
         0.01f},
        {"plane", [] { return primitives::plane(4.0f, 2.0f, 3); }, false, {4, 0, 2}, 8.0f, 1e-5f},
        {"plane single quad", [] { return primitives::plane(); }, false, {10, 0, 10}, 100.0f, 1e-5f},
    };
}

}  // namespace

TEST(MeshPrimitives, ChannelsAreCompleteAndNormalsAndTangentsAreUnitAndOrthogonal) {
    for (const auto& c : primitiveCases()) {
        SCOPED_TRACE(c.label);
        const MeshPtr m = c.make();
        const std::size_t n = m->vertices().size();
        ASSERT_GT(n, 0u);
        // These sizes are asserted, not just expected, because the loop below indexes all three
        // channels up to n and would read past the end of a short one.
        ASSERT_EQ(m->normals().size(), n);
        ASSERT_EQ(m->uv().size(), n);
        ASSERT_EQ(m->tangents().size(), n);
        std::string why;
        EXPECT_TRUE(m->isValidForCollision(&why)) << why;
        for (std::size_t i = 0; i < n; ++i) {
            const Vector3 nrm = m->normals()[i];
            const Vector4 t = m->tangents()[i];
            EXPECT_NEAR(nrm.magnitude(), 1.0f, 1e-5f) << i;
            EXPECT_NEAR(t.xyz().magnitude(), 1.0f, 1e-5f) << i;
            EXPECT_NEAR(Vector3::dot(nrm, t.xyz()), 0.0f, 1e-5f) << i;
            // The sign of w picks the side of the bitangent, so nothing but exactly 1 or -1 will
            // do.
            EXPECT_TRUE(t.w == 1.0f || t.w == -1.0f) << i;
            EXPECT_GE(m->uv()[i].x, 0.0f);
            EXPECT_LE(m->uv()[i].x, 1.0f);
            EXPECT_GE(m->uv()[i].y, 0.0f);
            EXPECT_LE(m->uv()[i].y, 1.0f);
        }
    }
}

TEST(MeshPrimitives, FrontFacesAreClockwiseFromOutsideAndMatchTheNormals) {
    for (const auto& c : primitiveCases()) {
        SCOPED_TRACE(c.label);
        const MeshPtr m = c.make();
        const auto& p = m->vertices();
        const auto& t = m->triangles();
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const Vector3 a = p[t[i]], b = p[t[i + 1]], cc = p[t[i + 2]];
            const Vector3 face = Vector3::cross(b - a, cc - a);
            // Must come before normalized(), as a triangle without area has no direction. It also
            // catches triangles collapsed to a line, which are easy to produce at a sphere's pole.
            ASSERT_GT(face.magnitude(), 1e-6f) << "degenerate triangle " << i / 3;
            const Vector3 dir = face.normalized();
            for (int k = 0; k < 3; ++k) {
                // A dot product above 0.1 allows up to about 84 degrees, since smooth normals on
                // coarse shapes lean well away from the flat face.
                EXPECT_GT(Vector3::dot(dir, m->normals()[t[i + k]]), 0.1f) << "triangle " << i / 3;
            }
            const Vector3 centroid = (a + b + cc) / 3.0f;
            // The closed shapes are convex and centred on the origin, so an outward face points
            // the same way as its own centroid. A plane has no inside and must simply face up,
            // within about 8 degrees.
            if (c.closed) {
                EXPECT_GT(Vector3::dot(dir, centroid), 0.0f) << "triangle " << i / 3 << " faces inwards";
            } else {
                EXPECT_GT(dir.y, 0.99f) << "triangle " << i / 3;
            }
        }
    }
}

TEST(MeshPrimitives, ClosedPrimitivesAreWatertightWithConsistentWinding) {
    for (const auto& c : primitiveCases()) {
        // An open plane has border edges with no neighbour, so the rule below cannot hold for it.
        if (!c.closed) continue;
        SCOPED_TRACE(c.label);
        const MeshPtr m = c.make();
        // Each directed edge, matched by position, must be met once the other way round by a neighbour.
        std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
        const auto& p = m->vertices();
        const auto& t = m->triangles();
        for (std::size_t i = 0; i < t.size(); i += 3) {
            // The remainder closes the triangle: corners 0, 1, 2 give the edges 0 to 1, 1 to 2 and
            // 2 to 0.
            for (int k = 0; k < 3; ++k) ++edges[{key(p[t[i + k]]), key(p[t[i + (k + 1) % 3]])}];
        }
        // Two neighbours wound alike run along their shared edge in opposite directions. An
        // octahedron's 8 triangles give 24 directed edges, which pair up into 12. A flipped
        // triangle would repeat its neighbour's direction and upset the counts.
        for (const auto& [edge, count] : edges) {
            const auto back = edges.find({edge.second, edge.first});
            ASSERT_NE(back, edges.end()) << "open edge";
            EXPECT_EQ(back->second, count) << "edge used with inconsistent winding";
        }
    }
}

TEST(MeshPrimitives, SizesVolumesAndBounds) {
    for (const auto& c : primitiveCases()) {
        SCOPED_TRACE(c.label);
        const MeshPtr m = c.make();
        const float measured = c.closed ? signedVolume(*m) : area(*m);
        // Also covers the minimal sphere, whose volume is not compared, and fails for a closed
        // shape that is inside out.
        EXPECT_GT(measured, 0.0f);
        if (c.tolerance > 0) {
            EXPECT_NEAR(measured, c.volume, c.volume * c.tolerance);
        }
        // Nothing here calls recalculateBounds(), so the generator must hand over a mesh whose
        // bounds are already up to date.
        const Bounds b = m->bounds();
        for (int axis = 0; axis < 3; ++axis) {
            if (c.size[axis] > 0) {  // odd slice counts are not symmetric across x and z
                EXPECT_NEAR(b.size()[axis], c.size[axis], 1e-5f) << axis;
                EXPECT_NEAR(b.center[axis], 0.0f, 1e-5f) << axis;
            }
        }
    }
}

TEST(MeshPrimitives, TangentsFollowIncreasingUAndBitangentsIncreasingV) {
    for (const auto& c : primitiveCases()) {
        SCOPED_TRACE(c.label);
        const MeshPtr m = c.make();
        const auto& p = m->vertices();
        const auto& uv = m->uv();
        const auto& t = m->triangles();
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const int i0 = t[i], i1 = t[i + 1], i2 = t[i + 2];
            const Vector3 e1 = p[i1] - p[i0], e2 = p[i2] - p[i0];
            const Vector2 d1 = uv[i1] - uv[i0], d2 = uv[i2] - uv[i0];
            // Solves e1 = d1.x * dPdu + d1.y * dPdv, and the same for e2, for the directions in
            // which u and v grow. On the quad's triangle 0, 2, 1 the determinant is 1 * 0 - 1 * 1
            // = -1, which gives dPdu = (1, 0, 0) and dPdv = (0, 0, 1). Dividing by the signed
            // value keeps both right where the uv is mirrored.
            const float det = d1.x * d2.y - d2.x * d1.y;
            ASSERT_GT(std::fabs(det), 1e-8f) << "triangle " << i / 3 << " has no uv area";
            const Vector3 dPdu = (e1 * d2.y - e2 * d1.y) / det;
            const Vector3 dPdv = (e2 * d1.x - e1 * d2.x) / det;
            for (int k = 0; k < 3; ++k) {
                const int v = t[i + k];
                const Vector4 tan = m->tangents()[v];
                const Vector3 bitangent = Vector3::cross(m->normals()[v], tan.xyz()) * tan.w;
                // Loose bounds: the coarsest sphere's pole frames differ from their triangles' by up to 77
                // deg.
                EXPECT_GT(Vector3::dot(dPdu.normalized(), tan.xyz()), 0.1f) << "triangle " << i / 3;
                EXPECT_GT(Vector3::dot(dPdv.normalized(), bitangent), 0.1f) << "triangle " << i / 3;
            }
        }
    }
}

TEST(MeshPrimitives, RefuseBadParameters) {
    EXPECT_THROW(primitives::box({1, 0, 1}), std::invalid_argument);
    // NaN needs its own case because each ordered comparison with it is false, so a plain test for
    // "zero or less" would let it through.
    EXPECT_THROW(primitives::box({1, std::numeric_limits<float>::quiet_NaN(), 1}), std::invalid_argument);
    EXPECT_THROW(primitives::sphere(-1.0f, 8), std::invalid_argument);
    // Three slices are the fewest that enclose anything; the table above builds a sphere and a
    // cylinder with exactly three.
    EXPECT_THROW(primitives::sphere(1.0f, 2), std::invalid_argument);
    EXPECT_THROW(primitives::cylinder(1.0f, 0.0f, 8), std::invalid_argument);
    EXPECT_THROW(primitives::cylinder(1.0f, 1.0f, 2), std::invalid_argument);
    EXPECT_THROW(primitives::plane(1.0f, std::numeric_limits<float>::infinity(), 1), std::invalid_argument);
    EXPECT_THROW(primitives::plane(1.0f, 1.0f, 0), std::invalid_argument);
    // Too many vertices fail before anything is allocated, even for absurd counts.
    EXPECT_THROW(primitives::plane(1.0f, 1.0f, 256), std::length_error);
    // About 4e18 vertices, far beyond 32 bits, so the count must be worked out in a wider type or
    // it could wrap to a small number and pass.
    EXPECT_THROW(primitives::plane(1.0f, 1.0f, 2'000'000'000), std::length_error);
    EXPECT_THROW(primitives::sphere(1.0f, 400), std::length_error);
    // The largest plane that fits: 255 segments would need 256 x 256 = 65536 vertices, one more
    // than the limit.
    EXPECT_NO_THROW(primitives::plane(1.0f, 1.0f, 254));  // 255 x 255 = 65025 vertices
}
