// What the exports write: valid normals and tangents, materials and textures, node transforms, the OBJ's MTL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/GltfMesh.h"
#include "engine/assets/GltfWriter.h"
#include "engine/assets/MeshFiles.h"
#include "engine/assets/ObjMesh.h"
#include "engine/assets/ObjWriter.h"
#include "engine/assets/VertexFrames.h"
#include "platform/MeshPrimitives.h"
#include "tests/support/KerbstoneProcess.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace kb;
namespace fs = std::filesystem;

// A flat square in the xz plane facing up, its uv running as given along +x and +z.
struct Square {
    std::vector<Vector3> positions{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    std::vector<Vector3> normals{4, Vector3::up()};
    std::vector<int> triangles{0, 2, 1, 0, 3, 2};  // cross(b - a, c - a) up
};

TEST(VertexFrames, TangentsFollowTheUvWithTheHandednessOfTheBitangent) {
    struct Case {
        const char* name;
        std::vector<Vector2> uv;
        Vector3 tangent;
        float w;
    } cases[] = {
        // bitangent = cross(normal, tangent) * w along increasing v
        {"u along +x, v along +z", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 0, 0}, -1},
        {"u along -x, v along +z", {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {-1, 0, 0}, 1},
        {"u along +z, v along +x", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {0, 0, 1}, 1},
    };
    const Square s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = computeTangents(s.positions, s.normals, c.uv, s.triangles);
        ASSERT_EQ(t.size(), 4u);
        for (const Vector4& v : t) {
            EXPECT_NEAR(Vector3::distance(v.xyz(), c.tangent), 0.0f, 1e-6f);
            EXPECT_EQ(v.w, c.w);
        }
        EXPECT_TRUE(tangentsValid(t, s.normals));
    }
}

TEST(VertexFrames, DegenerateInputStillGivesValidFrames) {
    const Square s;
    // No uv area at all: any unit tangent at right angles to the normal.
    const auto t = computeTangents(s.positions, s.normals, std::vector<Vector2>(4), s.triangles);
    for (const Vector4& v : t) {
        EXPECT_NEAR(v.xyz().magnitude(), 1.0f, 1e-6f);
        EXPECT_NEAR(Vector3::dot(v.xyz(), Vector3::up()), 0.0f, 1e-6f);
        EXPECT_EQ(std::fabs(v.w), 1.0f);
    }
    // What lofting leaves (w = 0, zero vectors) is not valid; a good frame is.
    EXPECT_FALSE(tangentsValid(std::vector<Vector4>(4, {1, 0, 0, 0}), s.normals));
    EXPECT_FALSE(tangentsValid(std::vector<Vector4>(4, {0, 0, 0, 1}), s.normals));
    EXPECT_FALSE(tangentsValid(std::vector<Vector4>(4, {0, 1, 0, 1}), s.normals));  // along the normal
    EXPECT_TRUE(tangentsValid(std::vector<Vector4>(4, {1, 0, 0, -1}), s.normals));

    // Zero, long and non-finite normals: normalised, or the faces' normal where there is no direction.
    const std::vector<Vector3> normals{{0, 0, 0}, {0, 2, 0}, {NAN, 0, 0}, {0, 0, 1}};
    const auto n = unitNormals(s.positions, normals, s.triangles);
    EXPECT_EQ(n, (std::vector<Vector3>{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(unitNormals(s.positions, {}, s.triangles), s.normals);

    // Finite normals too long to square (the fuzzer's find: they became NaN) keep their direction.
    const std::vector<Vector3> huge{{0, 3e38f, 0}, {0, -3e38f, 0}, {1e-30f, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(unitNormals(s.positions, huge, s.triangles),
              (std::vector<Vector3>{{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}}));
}

// A parent turned 90 degrees about up at (1, 2, 3) with a child of scale 2 drawing a box.
struct TwoNodes {
    test::TempDir dir;
    MeshScene scene;
    MeshPtr box = primitives::box();
    TwoNodes() {
        const fs::path png = dir.write("tex.png", std::string("\x89PNG\r\n\x1a\n", 8) + "pixels");
        scene.materials = {MeshSceneMaterial::of("Road surface", Color(0.5f, 1, 0, 1), png, true),
                           MeshSceneMaterial::of("Glow", Color(1, 1, 1, 0.5f), {}, false)};
        const int track = scene.add(MeshSceneNode::placed("Track", {1, 2, 3}, Quaternion::euler(0, 90, 0)), -1);
        MeshSceneNode kerb = MeshSceneNode::placed("Kerb", {0, 0, 5}, {}, {2, 2, 2}),
                      lamp = MeshSceneNode::placed("Lamp");
        kerb.mesh = lamp.mesh = box;
        kerb.material = 0;
        lamp.material = 1;
        scene.add(std::move(kerb), track);
        scene.add(std::move(lamp), track);
    }
};

nlohmann::json jsonOf(const std::vector<std::uint8_t>& gltf) { return nlohmann::json::parse(gltf.begin(), gltf.end()); }

TEST(GltfSceneWriter, NodesKeepNamesAndTransformsInGltfsFrame) {
    TwoNodes t;
    const GltfFiles files = encodeGltf(t.scene, false, "track");
    const auto doc = jsonOf(files.main);
    ASSERT_EQ(doc["nodes"].size(), 3u);
    EXPECT_EQ(doc["scenes"][0]["nodes"], nlohmann::json::parse("[0]"));
    const auto& track = doc["nodes"][0];
    EXPECT_EQ(track["name"], "Track");
    EXPECT_EQ(track["children"], nlohmann::json::parse("[1, 2]"));
    EXPECT_EQ(track["translation"], nlohmann::json::parse("[-1, 2, 3]"));
    // Mirrored x: a turn of +90 degrees about up becomes one of -90 degrees.
    const std::vector<float> q = track["rotation"];
    EXPECT_NEAR(q[1], -std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q[3], std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(doc["nodes"][1]["scale"], nlohmann::json::parse("[2, 2, 2]"));
    // One box, two materials: two meshes sharing the vertex data and the indices, no bytes written twice.
    ASSERT_EQ(doc["meshes"].size(), 2u);
    EXPECT_EQ(doc["meshes"][0]["primitives"][0]["attributes"], doc["meshes"][1]["primitives"][0]["attributes"]);
    EXPECT_EQ(doc["meshes"][0]["primitives"][0]["indices"], doc["meshes"][1]["primitives"][0]["indices"]);
    EXPECT_EQ(doc["accessors"].size(), 5u);  // position, normal, tangent, uv, indices
}

TEST(GltfSceneWriter, MaterialsCarryColourTextureAndLighting) {
    TwoNodes t;
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "glb" : "gltf");
        const GltfFiles files = encodeGltf(t.scene, binary, "track");
        nlohmann::json doc;
        if (binary) {
            std::uint32_t length;
            std::memcpy(&length, files.main.data() + 12, 4);
            doc = nlohmann::json::parse(files.main.begin() + 20, files.main.begin() + 20 + length);
        } else {
            doc = jsonOf(files.main);
        }
        ASSERT_EQ(doc["materials"].size(), 2u);
        const auto& road = doc["materials"][0];
        EXPECT_EQ(road["name"], "Road surface");
        const std::vector<float> factor = road["pbrMetallicRoughness"]["baseColorFactor"];
        EXPECT_NEAR(factor[0], 0.2140f, 1e-4f);  // the screen's 0.5, in linear terms
        EXPECT_EQ(factor[1], 1.0f);
        EXPECT_EQ(road["pbrMetallicRoughness"]["baseColorTexture"]["index"], 0);
        EXPECT_FALSE(road.contains("extensions"));
        const auto& glow = doc["materials"][1];
        EXPECT_EQ(glow["alphaMode"], "BLEND");
        EXPECT_TRUE(glow["extensions"].contains("KHR_materials_unlit"));
        EXPECT_EQ(doc["extensionsUsed"], nlohmann::json::parse("[\"KHR_materials_unlit\"]"));
        ASSERT_EQ(doc["images"].size(), 1u);
        if (binary) {
            EXPECT_EQ(doc["images"][0]["mimeType"], "image/png");
            EXPECT_TRUE(doc["images"][0].contains("bufferView"));
            EXPECT_TRUE(files.sideFiles.empty());
        } else {
            EXPECT_EQ(doc["images"][0]["uri"], "track_tex.png");
            ASSERT_EQ(files.sideFiles.size(), 1u);
            EXPECT_EQ(files.sideFiles[0].name, "track_tex.png");
            EXPECT_EQ(files.sideFiles[0].bytes.size(), 14u);
        }
    }
}

TEST(GltfSceneWriter, LoftedTangentsAreReplacedAndChannelsWithoutNormalsLeftOut) {
    // Lofting leaves w = 0 (and zero vectors where the segment mesh had no tangents).
    auto lofted = primitives::box();
    lofted->setTangents(std::vector<Vector4>(static_cast<std::size_t>(lofted->vertexCount()), Vector4(1, 0, 0, 0)));
    const MeshPtr written = parseGltf(encodeGltf(*lofted, true), "lofted.glb");
    ASSERT_EQ(written->tangents().size(), lofted->tangents().size());
    for (std::size_t i = 0; i < written->tangents().size(); ++i) {
        const Vector4& v = written->tangents()[i];
        EXPECT_NEAR(v.xyz().magnitude(), 1.0f, 1e-6f) << i;
        EXPECT_NEAR(Vector3::dot(v.xyz(), written->normals()[i]), 0.0f, 1e-6f) << i;
        EXPECT_EQ(std::fabs(v.w), 1.0f) << i;
    }
    Mesh bare("Bare");  // uv and tangents but no normals: glTF wants no TANGENT then
    bare.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    bare.setTriangles({0, 1, 2});
    bare.setUv({{0, 0}, {1, 0}, {0, 1}});
    bare.setTangents({{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}});
    const auto doc = jsonOf(encodeGltf(bare, false));
    EXPECT_FALSE(doc["meshes"][0]["primitives"][0]["attributes"].contains("TANGENT"));
    for (const auto& a : doc["accessors"]) EXPECT_TRUE(a.contains("min") && a.contains("max"));
}

TEST(ObjSceneWriter, WorldSpaceObjectsWithAMatchingMtl) {
    TwoNodes t;
    const ObjFiles files = encodeObj(t.scene, "track");
    EXPECT_NE(files.obj.find("mtllib track.mtl\n"), std::string::npos);
    EXPECT_NE(files.obj.find("o Kerb\nusemtl Road_surface\n"), std::string::npos);
    EXPECT_NE(files.obj.find("o Lamp\nusemtl Glow\n"), std::string::npos);
    EXPECT_NE(files.mtl.find("newmtl Road_surface\nKd 0.5 1 0\nd 1\nillum 1\nmap_Kd track_tex.png\n"),
              std::string::npos);
    EXPECT_NE(files.mtl.find("newmtl Glow\nKd 1 1 1\nd 0.5\nillum 1\n"),
              std::string::npos);  // unlit too: readers warn on 0
    ASSERT_EQ(files.sideFiles.size(), 1u);
    // Both boxes in one mesh, placed as the engine places them.
    const MeshPtr back = parseObj(files.obj, "track.obj");
    ASSERT_EQ(back->vertexCount(), 2 * t.box->vertexCount());
    const Matrix4x4 kerb = Matrix4x4::trs({1, 2, 3}, Quaternion::euler(0, 90, 0), Vector3::one()) *
                           Matrix4x4::trs({0, 0, 5}, {}, {2, 2, 2});
    for (int i = 0; i < t.box->vertexCount(); ++i)
        EXPECT_NEAR(Vector3::distance(back->vertices()[static_cast<std::size_t>(i)],
                                      kerb.multiplyPoint(t.box->vertices()[static_cast<std::size_t>(i)])),
                    0.0f, 1e-5f);
}

TEST(MeshSceneFiles, SideFilesLandBesideTheFileAndLinksAreRefused) {
    TwoNodes t;
    const fs::path out = t.dir / "out";
    fs::create_directories(out);
    const auto gltf = saveMeshScene(t.scene, out / "track.gltf");
    EXPECT_EQ(gltf, (std::vector<fs::path>{out / "track.gltf", out / "track_tex.png"}));
    const auto obj = saveMeshScene(t.scene, out / "track.obj");
    EXPECT_EQ(obj, (std::vector<fs::path>{out / "track.obj", out / "track.mtl", out / "track_tex.png"}));
    EXPECT_EQ(test::readBytes(out / "track_tex.png").size(), 14u);
    // A side file that is a link would write wherever it points: refused, and the main file left alone.
    fs::remove(out / "track_tex.png");
    fs::create_symlink(t.dir / "elsewhere.png", out / "track_tex.png");
    EXPECT_NO_THROW(saveMeshScene(t.scene, out / "other.gltf"));  // a side file of its own name
    EXPECT_FALSE(fs::exists(t.dir / "elsewhere.png"));
    try {
        saveMeshScene(t.scene, out / "track.gltf");
        ADD_FAILURE() << "wrote through a link";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(t.dir / "elsewhere.png"));
}

}  // namespace
