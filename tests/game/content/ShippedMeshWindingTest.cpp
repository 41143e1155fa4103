// Every shipped mesh has its faces wound the way its normals point: the renderer culls a face wound the other
// way (it shows as a hole), and exports carry the fault to every other tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/MeshFiles.h"

namespace {

namespace fs = std::filesystem;

// The triangles of `mesh` whose winding (cross(b - a, c - a) points out of a front face) is against the mean of
// their corners' normals; triangles of no area are left out.
std::vector<int> facesAgainstTheirNormals(const kb::Mesh& mesh) {
    std::vector<int> out;
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& t = mesh.triangles();
    if (n.empty()) return out;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const auto a = static_cast<std::size_t>(t[i]), b = static_cast<std::size_t>(t[i + 1]),
                   c = static_cast<std::size_t>(t[i + 2]);
        const kb::Vector3 face = kb::Vector3::cross(v[b] - v[a], v[c] - v[a]);
        if (face.magnitude() < 1e-9f) continue;
        if (kb::Vector3::dot(face, n[a] + n[b] + n[c]) < 0) out.push_back(static_cast<int>(i / 3));
    }
    return out;
}

TEST(ShippedMeshes, EveryFaceIsWoundTheWayItsNormalsPoint) {
    int meshes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KB_ASSET_DIR) / "meshes")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".obj" && ext != ".gltf" && ext != ".glb")) continue;
        ++meshes;
        const std::vector<int> bad = facesAgainstTheirNormals(*kb::loadMesh(entry.path()));
        std::string list;
        for (const int f : bad) list += " " + std::to_string(f);
        EXPECT_TRUE(bad.empty()) << entry.path().string() << ": triangles wound against their normals:" << list;
    }
    EXPECT_GT(meshes, 100);
}

TEST(ShippedMeshes, TheCheckFindsAFaceWoundBackwards) {
    kb::Mesh quad("quad");
    quad.setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    quad.setNormals(std::vector<kb::Vector3>(4, kb::Vector3::up()));
    quad.setTriangles({0, 1, 2, 0, 3, 2});  // the first faces up, the second down
    EXPECT_EQ(facesAgainstTheirNormals(quad), std::vector<int>{1});
}

}  // namespace
