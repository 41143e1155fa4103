/*
 * Copies a mesh into plain vertex arrays mirrored for glTF. The mirrored positions and reversed
 * triangles are built first, because normals and tangents are worked out from them; without
 * normals, or without uv, it returns before tangents are touched.
 */
#include "engine/assets/GltfVertices.h"

#include "engine/assets/VertexFrames.h"

namespace kb {

GltfVertices gltfVertices(const Mesh& mesh) {
    GltfVertices g;
    for (const Vector3& v : mesh.vertices()) g.positions.push_back({0.0f - v.x, v.y, v.z});
    for (const Vector2& t : mesh.uv()) g.uv.push_back({t.x, 1.0f - t.y});
    const auto& t = mesh.triangles();
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) g.triangles.insert(g.triangles.end(), {t[i], t[i + 2], t[i + 1]});
    if (mesh.normals().empty()) return g;
    std::vector<Vector3> normals;
    for (const Vector3& n : mesh.normals()) normals.push_back({0.0f - n.x, n.y, n.z});
    g.normals = unitNormals(g.positions, normals, g.triangles);
    if (g.uv.empty()) return g;
    std::vector<Vector4> tangents;
    for (const Vector4& v : mesh.tangents()) tangents.push_back({0.0f - v.x, v.y, v.z, 0.0f - v.w});
    // Judged against the normals just made; tangents that fail the test are replaced by ones
    // derived from uv and triangles.
    if (tangentsValid(tangents, g.normals)) {
        for (Vector4& v : tangents) v = Vector4(unitLength(v.xyz()), v.w);
        g.tangents = std::move(tangents);
    } else {
        g.tangents = computeTangents(g.positions, g.normals, g.uv, g.triangles);
    }
    return g;
}

}  // namespace kb
