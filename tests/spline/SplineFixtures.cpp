/*
 * Builds the inputs for the spline tests: small meshes with normals, UVs and tangents, and the
 * JSON text of a scene holding one spline, its lofting groups and its nodes. A mesh is registered
 * in a world under a path by addMesh, and a GroupSpec names it by the same path, which sceneText
 * writes as an asset reference. randomSpline fills a SplineSpec that sceneText can then turn into
 * a scene. The random builders draw only from the generator passed in, so the order of their draws
 * is part of the result: one draw more or less changes everything after it for the same seed.
 */
#include "tests/spline/SplineFixtures.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/Assets.h"

namespace splinetest {

using kb::Vector2;
using kb::Vector3;
using kb::Vector4;

// A tube along z with an elliptical cross-section; `width` and `height` are full diameters. Vertex
// i of ring r has index r * ringVertices + i, and no vertex is doubled where a ring closes. Four
// vertices, three rings and length 6 give rings at z = 0, 3 and 6, with 12 vertices and 16
// triangles.
kb::MeshPtr ringMesh(int ringVertices, int rings, float length, float width, float height) {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<Vector4> tg;
    std::vector<int> tri;
    for (int r = 0; r < rings; ++r) {
        // A single ring would divide zero by zero, so it is put at z = 0; it gets no triangles, as
        // the loop below needs two rings.
        const float z = rings > 1 ? length * static_cast<float>(r) / static_cast<float>(rings - 1) : 0.0f;
        for (int i = 0; i < ringVertices; ++i) {
            const float a = 2.0f * kb::math::Pi * static_cast<float>(i) / static_cast<float>(ringVertices);
            v.push_back({0.5f * width * std::cos(a), 0.5f * height * std::sin(a), z});
            // The normal of an ellipse divides by the diameters where the position multiplies by
            // them. With width 2 and height 1, the vertex at 45 degrees has a normal along (0.5,
            // 1), leaning towards the short axis.
            n.push_back(Vector3{std::cos(a) / width, std::sin(a) / height, 0.0f}.normalized());
            tg.push_back({-std::sin(a), std::cos(a), 0.0f, -1.0f});
            uv.push_back({static_cast<float>(i) / static_cast<float>(ringVertices), z});
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int i = 0; i < ringVertices; ++i) {
            // The modulo joins the last vertex of a ring to its first: with four vertices, r = 0
            // and i = 3 give a = 3, b = 0, c = 7 and d = 4.
            const int a = r * ringVertices + i, b = r * ringVertices + (i + 1) % ringVertices;
            const int c = a + ringVertices, d = b + ringVertices;
            // Clockwise seen from outside: cross(b - a, c - a) points outwards.
            tri.insert(tri.end(), {a, b, c, b, d, c});
        }
    auto m = kb::Mesh::create("ring");
    m->setVertices(std::move(v));
    m->setTriangles(std::move(tri));
    m->setUv(std::move(uv));
    m->setNormals(std::move(n));
    m->setTangents(std::move(tg));
    m->recalculateBounds();
    return m;
}

// An open strip of two rows, at z = 0 and z = `length`, centred on x = 0. It needs at least two
// vertices per row, or the fraction `s` divides by zero. The small ripple in y keeps the rows from
// being straight lines, while the stored normals all point straight up, so normals recalculated
// from the triangles differ from them.
kb::MeshPtr stripMesh(int ringVertices, float length, float width) {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<Vector4> tg;
    std::vector<int> tri;
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < ringVertices; ++i) {
            const float s = static_cast<float>(i) / static_cast<float>(ringVertices - 1);
            v.push_back({width * (s - 0.5f), 0.02f * std::sin(7.0f * s), length * static_cast<float>(r)});
            n.push_back({0, 1, 0});
            tg.push_back({1, 0, 0, -1});
            uv.push_back({s, static_cast<float>(r)});
        }
    for (int i = 0; i + 1 < ringVertices; ++i) {
        // No wrap-around here, so both long edges stay open. Three vertices per row and i = 0 give
        // a = 0, b = 1, c = 3 and d = 4, and both triangles are wound to face up.
        const int a = i, b = i + 1, c = i + ringVertices, d = i + 1 + ringVertices;
        tri.insert(tri.end(), {a, c, b, b, c, d});
    }
    auto m = kb::Mesh::create("strip");
    m->setVertices(std::move(v));
    m->setTriangles(std::move(tri));
    m->setUv(std::move(uv));
    m->setNormals(std::move(n));
    m->setTangents(std::move(tg));
    m->recalculateBounds();
    return m;
}

// Triangles pick their corners at random, so a corner can repeat within a triangle, triangles can
// overlap and some vertices may belong to none. `vertices` must be at least 1, or the index range
// is invalid.
kb::MeshPtr randomMesh(std::mt19937& rng, int vertices, int triangles) {
    std::uniform_real_distribution<float> pos(-2.0f, 2.0f), unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> index(0, vertices - 1);
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<Vector4> tg;
    std::vector<int> tri;
    for (int i = 0; i < vertices; ++i) {
        // Braced lists are evaluated from left to right, so x, y and z take their draws in a fixed
        // order; plain function arguments would not promise that.
        v.push_back({pos(rng), pos(rng) * 0.5f, pos(rng)});
        n.push_back(Vector3{unit(rng), unit(rng), unit(rng)}.normalized());
        tg.push_back({unit(rng), unit(rng), unit(rng), 1.0f});
        uv.push_back({unit(rng), unit(rng)});
    }
    for (int i = 0; i < triangles * 3; ++i) tri.push_back(index(rng));
    auto m = kb::Mesh::create("random");
    m->setVertices(std::move(v));
    m->setTriangles(std::move(tri));
    m->setUv(std::move(uv));
    m->setNormals(std::move(n));
    m->setTangents(std::move(tg));
    m->recalculateBounds();
    return m;
}

void addMesh(kb::World& world, const std::string& path, const kb::MeshPtr& mesh) {
    // Done again here for meshes a test has altered since building them. It changes the caller's
    // mesh, not a copy.
    mesh->recalculateBounds();
    world.assets().add(typeid(kb::Mesh), path, mesh);
}

// to_chars gives the shortest text that reads back as the same float (0.1f becomes "0.1") and
// ignores the locale, so a decimal comma can never break the JSON. It writes no terminating zero,
// hence the length taken from r.ptr.
std::string num(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string vec(const Vector3& v) { return "[" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + "]"; }

namespace {
std::string boolText(bool b) { return b ? "true" : "false"; }
// An empty path means no mesh. The path goes in unescaped, so it must not contain quotes or
// backslashes.
std::string meshRef(const std::string& path) { return path.empty() ? "null" : "{\"asset\": \"" + path + "\"}"; }
}  // namespace

// Writes the spline object first, then one child object per node. The references run both ways:
// the spline lists n0, n1 and so on before those objects appear in the text, and each node points
// back to the spline.
std::string sceneText(const SplineSpec& s) {
    std::ostringstream o;
    o << "{\"objects\": [\n{\"id\": \"spline\", \"name\": \"" << s.name << "\", \"position\": " << vec(s.position)
      << ", \"rotation\": " << vec(s.rotation) << ", \"scale\": " << vec(s.scale) << ", \"components\": [\n"
      << "  {\"type\": \"MeshFilter\"}, {\"type\": \"MeshCollider\"},\n"
      << "  {\"type\": \"SplineFormer\", \"Loop\": " << boolText(s.loop) << ", \"Coefficient\": " << num(s.coefficient)
      << ", \"LoftAngle\": " << num(s.loftAngle) << ", \"LoftDirection\": " << vec(s.loftDirection)
      << ", \"SegmentScale\": " << vec(s.segmentScale) << ", \"SegmentsNumber\": " << s.segmentsNumber
      << ", \"QuadraticSmooth\": " << boolText(s.quadraticSmooth)
      << ", \"RollerCoasterFix\": " << boolText(s.rollerCoasterFix) << ", \"EndTangentsMode\": " << s.endTangentsMode
      << ",\n   \"WaypointsModule\": {\"Enabled\": " << boolText(s.waypointsEnabled)
      << ", \"WaypointsNumber\": " << s.waypointsNumber << ", \"Loop\": " << boolText(s.waypointsLoop)
      << ", \"Shift\": " << vec(s.waypointsShift) << "}";
    // Without groups the key is left out altogether, rather than written as an empty list.
    if (!s.groups.empty()) {
        o << ",\n   \"LoftingGroups\": [";
        for (size_t i = 0; i < s.groups.size(); ++i) {
            // Groups with `filter` or `collider` set all refer to the one MeshFilter or
            // MeshCollider on the spline object, so two such groups share it.
            const GroupSpec& g = s.groups[i];
            o << (i ? ",\n     " : "\n     ") << "{\"SegmentMesh\": " << meshRef(g.segmentMesh)
              << ", \"StartPiece\": " << meshRef(g.startPiece) << ", \"EndPiece\": " << meshRef(g.endPiece)
              << ", \"MeshFilter\": " << (g.filter ? "{\"ref\": \"spline\", \"component\": \"MeshFilter\"}" : "null")
              << ", \"MeshCollider\": "
              << (g.collider ? "{\"ref\": \"spline\", \"component\": \"MeshCollider\"}" : "null")
              << ", \"ProcessOriginNormals\": " << boolText(g.processNormals)
              << ", \"ProcessOriginTangents\": " << boolText(g.processTangents)
              << ", \"RecalculateNormals\": " << boolText(g.recalculateNormals)
              << ", \"SmoothNormals\": " << boolText(g.smoothNormals) << ", \"Weld\": " << boolText(g.weld)
              << ", \"WeldingDistance\": " << num(g.weldingDistance) << ", \"StartPosition\": " << num(g.startPosition)
              << ", \"EndPosition\": " << num(g.endPosition) << "}";
        }
        o << "]";
    }
    o << ",\n   \"Nodes\": [";
    for (size_t i = 0; i < s.nodes.size(); ++i)
        o << (i ? ", " : "") << "{\"ref\": \"n" << i << "\", \"component\": \"SplineNode\"}";
    // Closes the node list, the SplineFormer, the component list and the spline object, but leaves
    // the list of objects open for the nodes.
    o << "]}]}";
    for (size_t i = 0; i < s.nodes.size(); ++i) {
        const NodeSpec& n = s.nodes[i];
        o << ",\n{\"id\": \"n" << i << "\", \"name\": \"node" << i
          << "\", \"parent\": \"spline\", \"position\": " << vec(n.position)
          << ", \"components\": [{\"type\": \"SplineNode\", \"SplineFormer\": {\"ref\": \"spline\", "
          << "\"component\": \"SplineFormer\"}, \"AdditionalLoftAngle\": " << num(n.loftAngle)
          << ", \"TangentGuidesMode\": " << (n.manual ? 1 : 0) << ", \"LeftPCoefficient\": " << num(n.leftP)
          << ", \"RightPCoefficient\": " << num(n.rightP) << "}]}";
    }
    // Inserted as it stands, so a non-empty `extraObjects` must begin with a comma and hold
    // complete objects.
    o << s.extraObjects << "\n]}";
    return o.str();
}

// `meshes` must not be empty, since size() - 1 would wrap round. Many settings take a second draw
// only when their chance comes up, so changing one probability also shifts the values drawn after
// it.
SplineSpec randomSpline(std::mt19937& rng, const std::vector<std::string>& meshes) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto chance = [&](float p) { return unit(rng) < p; };
    auto range = [&](float lo, float hi) { return lo + (hi - lo) * unit(rng); };
    std::uniform_int_distribution<size_t> pick(0, meshes.size() - 1);
    SplineSpec s;
    s.loop = chance(0.5f);
    s.position = {range(-5, 5), range(-2, 2), range(-5, 5)};
    s.rotation = {0.0f, range(0, 360), chance(0.2f) ? range(-20, 20) : 0.0f};
    s.coefficient = range(0.1f, 0.5f);
    s.loftAngle = chance(0.3f) ? range(-90, 90) : 0.0f;
    // z stays at 0.5 or more, so the direction can never be zero.
    s.loftDirection = chance(0.8f) ? Vector3{0, 0, 1} : Vector3{range(-1, 1), range(-1, 1), range(0.5f, 2)};
    s.segmentScale = chance(0.7f) ? Vector3{1, 1, 1} : Vector3{range(0.5f, 2), range(0.5f, 2), 1};
    s.segmentsNumber = static_cast<int>(range(0, 60));
    s.quadraticSmooth = chance(0.5f);
    s.rollerCoasterFix = chance(0.4f);
    s.endTangentsMode = chance(0.5f) ? 1 : 0;
    // The cast drops the fraction, which gives 2 to 10 nodes.
    const int nodes = 2 + static_cast<int>(range(0, 9));
    // A wandering track; steep pieces for the roller-coaster frame, and now and then two nodes on one spot.
    Vector3 p;
    float heading = range(0, 6.28f);
    for (int i = 0; i < nodes; ++i) {
        NodeSpec n;
        n.position = p;
        n.loftAngle = chance(0.3f) ? range(-45, 45) : 0.0f;
        n.manual = chance(0.2f);
        n.leftP = range(0, 0.6f);
        n.rightP = range(0, 0.6f);
        s.nodes.push_back(n);
        heading += range(-1.2f, 1.2f);
        // A zero step also makes the climb zero, so the next node lands exactly on this one.
        const float step = chance(0.08f) ? 0.0f : range(4, 25);
        // `step` is the horizontal distance, so the factor is the slope: 3 climbs at about 72
        // degrees, 0.3 at about 17.
        const float climb = s.rollerCoasterFix && chance(0.4f) ? range(-3, 3) * step : range(-0.3f, 0.3f) * step;
        p += Vector3{std::cos(heading) * step, climb, std::sin(heading) * step};
    }
    const int groups = 1 + static_cast<int>(range(0, 2));
    for (int g = 0; g < groups; ++g) {
        GroupSpec gs;
        gs.segmentMesh = meshes[pick(rng)];
        if (chance(0.3f)) gs.startPiece = meshes[pick(rng)];
        if (chance(0.3f)) gs.endPiece = meshes[pick(rng)];
        gs.processNormals = chance(0.85f);
        gs.processTangents = chance(0.85f);
        gs.recalculateNormals = chance(0.3f);
        gs.smoothNormals = chance(0.5f);
        gs.weld = chance(0.8f);
        gs.weldingDistance = chance(0.7f) ? 0.01f : range(0.05f, 0.8f);
        // The two ranges overlap between 0.4 and 0.5, so a group may start after it ends, for
        // example at 0.48 and 0.42.
        if (chance(0.3f)) {
            gs.startPosition = range(0, 0.5f);
            gs.endPosition = range(0.4f, 1.0f);
        }
        s.groups.push_back(gs);
    }
    s.waypointsEnabled = chance(0.9f);
    s.waypointsNumber = static_cast<int>(range(0, 120));
    s.waypointsLoop = chance(0.3f);
    s.waypointsShift = chance(0.5f) ? Vector3{range(-2, 2), range(-1, 1), range(-1, 1)} : Vector3{};
    return s;
}

}  // namespace splinetest
