/*
 * Checks the glTF reader and writer in both directions. Fixture files are loaded and compared with
 * exact values in the engine's frame, where x is mirrored, v is flipped and each triangle is wound
 * the other way; meshes built in code are saved and loaded again and must come back the same. A
 * mistake made alike by reader and writer would cancel out in such a round trip, so another test
 * takes the written bytes apart without the reader. The rest feed in faulty files and meshes, and
 * check the kind of exception and, for files, its message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/GltfMesh.h"
#include "engine/assets/GltfWriter.h"
#include "engine/assets/MeshFiles.h"
#include "platform/Base64.h"
#include "platform/Log.h"
#include "platform/MeshPrimitives.h"
#include "tests/support/TestWorld.h"

using namespace kb;
namespace fs = std::filesystem;

using kb::test::TempDir;

namespace {

// Only read from; a test that needs a file in another place copies it into its own TempDir.
const fs::path Fixtures = fs::path(KB_TEST_DATA_DIR) / "meshes";

// The range counts triangles, not indices, and its vertices must have normals, since a zero normal
// gives a dot product of 0 and fails. The face direction is cross(b - a, c - a). For triangle 0,
// 2, 1 of the quad in two_parts.gltf that is cross((-1, 1, 0), (-1, 0, 0)) = (0, 0, 1), along its
// normals; left in the order 0, 1, 2 it would be (0, 0, -1).
void expectWindingMatchesNormals(const Mesh& m, std::size_t firstTriangle, std::size_t triangleCount) {
    const auto& p = m.vertices();
    const auto& t = m.triangles();
    for (std::size_t i = 3 * firstTriangle; i < 3 * (firstTriangle + triangleCount); i += 3) {
        const Vector3 face = Vector3::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
        for (int k = 0; k < 3; ++k) EXPECT_GT(Vector3::dot(face, m.normals()[t[i + k]]), 0.0f) << i / 3;
    }
}

// ASSERT_TRUE would not compile here, as it returns without a value. So a failed decode is
// recorded and an empty vector goes back to the caller.
std::vector<std::uint8_t> base64(const std::string& text) {
    auto bytes = base64Decode(text);
    EXPECT_TRUE(bytes.has_value()) << "an embedded buffer that is not base64";
    return bytes.value_or(std::vector<std::uint8_t>{});
}

}  // namespace

TEST(GltfMesh, ReadsExternalBufferAndMergesTrianglePrimitives) {
    // Must exist before the load, or the warning checked at the end would not be captured.
    log::Capture capture;
    const fs::path file = Fixtures / "two_parts.gltf";
    const MeshPtr m = loadGltf(file);
    EXPECT_EQ(m->name(), "TwoParts");
    // Interleaved quad (normals, normalised 16-bit uv, byte indices) then a bare triangle (32-bit indices);
    // x mirrored, v flipped, triangles reversed; the node's translation is not applied.
    EXPECT_EQ(m->vertices(),
              (std::vector<Vector3>{{0, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, 1, 0}, {-2, 0, 0}, {-3, 0, 0}, {-2, 1, 0}}));
    // The second primitive's indices move up by the 4 vertices of the quad before it, so its
    // triangle is 4, 6, 5. Reversing swaps the last two corners and keeps the first.
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2, 4, 6, 5}));
    // Once one primitive has a channel, the merged mesh needs an entry for every vertex. The bare
    // triangle is filled with (0, 0), not with the (0, 1) that flipping v = 0 would give.
    EXPECT_EQ(m->uv(), (std::vector<Vector2>{{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(m->normals(), (std::vector<Vector3>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {}, {}, {}}));
    EXPECT_TRUE(m->tangents().empty());
    // Stops after the quad's two triangles, because the third has no normals of its own to compare
    // with.
    expectWindingMatchesNormals(*m, 0, 2);
    // The line primitive is skipped, and the log says so.
    bool warned = false;
    // One line must meet all three conditions: a warning, starting with the file's path, that
    // names the skipped primitive.
    for (const auto& line : capture.lines()) {
        warned |= line.level == log::Level::Warning && line.text.find(file.string()) == 0 &&
                  line.text.find("primitive 2 skipped") != std::string::npos;
    }
    EXPECT_TRUE(warned);
}

TEST(GltfMesh, ReadsEmbeddedBufferWithoutIndices) {
    const MeshPtr m = loadMesh(Fixtures / "tangent_triangle.gltf");
    EXPECT_EQ(m->name(), "tangent_triangle");
    EXPECT_EQ(m->vertices(), (std::vector<Vector3>{{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}}));
    // With no indices the vertices are taken in order as 0, 1, 2, and are then reversed like any
    // other triangle.
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 2, 1}));
    // Mirroring x turns the tangent and flips the handedness of the tangent frame.
    EXPECT_EQ(m->tangents(), std::vector<Vector4>(3, Vector4(-1, 0, 0, -1)));
    // Channels missing from the whole mesh stay empty; they are not filled with zeros as in the
    // merged mesh above.
    EXPECT_TRUE(m->normals().empty());
    EXPECT_TRUE(m->uv().empty());
}

TEST(GltfMesh, RoundTripKeepsEveryChannelInTextAndBinaryFiles) {
    // Has normals but neither uv nor tangents, to show that a round trip does not invent channels.
    // The bounds are computed because they are compared at the end as well.
    auto withoutTangentsAndUv = [] {
        auto box = primitives::box({2, 1, 0.5f});
        auto m = Mesh::create("Bare");
        m->setVertices(box->vertices());
        m->setTriangles(box->triangles());
        m->setNormals(box->normals());
        m->recalculateBounds();
        return m;
    };
    const std::vector<std::pair<const char*, MeshPtr>> meshes = {
        {"box", primitives::box({1.5f, 0.25f, 3})},
        {"sphere", primitives::sphere(0.9f, 13)},
        {"cylinder", primitives::cylinder(0.3f, 4.0f, 9)},
        {"normals only", withoutTangentsAndUv()},
    };
    TempDir dir;
    for (const auto& [what, mesh] : meshes) {
        for (const char* ext : {".gltf", ".glb"}) {
            SCOPED_TRACE(std::string(what) + ext);
            const fs::path file = dir.path() / (std::string("mesh") + ext);
            saveMesh(*mesh, file);
            const MeshPtr back = loadMesh(file);
            EXPECT_EQ(back->name(), mesh->name());
            // The sign change on x and the swap of two corners both undo themselves exactly, so
            // everything but v is compared without a tolerance. Valid tangents have to come
            // through unchanged too.
            EXPECT_EQ(back->vertices(), mesh->vertices());
            EXPECT_EQ(back->triangles(), mesh->triangles());
            EXPECT_EQ(back->normals(), mesh->normals());
            EXPECT_EQ(back->tangents(), mesh->tangents());
            // v goes through 1 - v twice: equal to within float rounding near 1.
            ASSERT_EQ(back->uv().size(), mesh->uv().size());
            for (std::size_t i = 0; i < mesh->uv().size(); ++i) {
                EXPECT_NEAR(back->uv()[i].x, mesh->uv()[i].x, 0.0f);
                // For v between 0 and 1, the first 1 - v rounds by at most half of 2^-24, about
                // 3e-8, and the second adds nothing, so 1e-7 is enough.
                EXPECT_NEAR(back->uv()[i].y, mesh->uv()[i].y, 1e-7f);
            }
            EXPECT_EQ(back->bounds(), mesh->bounds());
        }
    }
}

TEST(GltfMesh, WrittenFilesAreRightHandedWithPositionBounds) {
    Mesh m("Tri");
    m.setVertices({{1, 2, 3}, {-4, 5, 6}, {0, -1, 9}});
    m.setTriangles({0, 1, 2});
    m.setUv({{0, 0.25f}, {1, 0}, {0, 1}});
    m.setNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});  // tangents are written only with normals
    m.setTangents({{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}});
    TempDir dir;
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "glb" : "gltf");
        const auto bytes = encodeGltf(m, binary);
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(std::memcmp(bytes.data(), "glTF", 4) == 0, binary);
        if (!binary) {
            const std::string text(bytes.begin(), bytes.end());
            EXPECT_NE(text.find("data:application/octet-stream;base64,"), std::string::npos);
        }
        // Decode the file by hand, to check it against glTF's own conventions.
        nlohmann::json doc;
        // Filled from the BIN chunk or from the data URI, so that the checks further down are the
        // same for both forms.
        std::vector<std::uint8_t> buffer;
        if (binary) {
            // Five words: magic, version, total length, then the length and type of the first
            // chunk. They take 20 bytes, so the JSON text starts at byte 20.
            std::uint32_t header[5];
            std::memcpy(header, bytes.data(), sizeof header);
            EXPECT_EQ(header[1], 2u);
            EXPECT_EQ(header[2], bytes.size());
            EXPECT_EQ(header[4], 0x4E4F534Au);  // JSON chunk
            doc = nlohmann::json::parse(bytes.begin() + 20, bytes.begin() + 20 + header[3]);
            // The second chunk follows straight after the JSON. Its own length and type take 8
            // bytes, and the vertex data starts behind them.
            const std::size_t bin = 20 + header[3];
            std::uint32_t chunk[2];
            std::memcpy(chunk, bytes.data() + bin, sizeof chunk);
            EXPECT_EQ(chunk[1], 0x004E4942u);  // BIN chunk
            buffer.assign(bytes.begin() + bin + 8, bytes.begin() + bin + 8 + chunk[0]);
            EXPECT_FALSE(doc["buffers"][0].contains("uri"));
        } else {
            doc = nlohmann::json::parse(bytes.begin(), bytes.end());
            const std::string uri = doc["buffers"][0]["uri"];
            const std::string prefix = "data:application/octet-stream;base64,";
            ASSERT_EQ(uri.rfind(prefix, 0), 0u);
            buffer = base64(uri.substr(prefix.size()));
        }
        EXPECT_EQ(doc["asset"]["version"], "2.0");
        const auto& prim = doc["meshes"][0]["primitives"][0];
        EXPECT_EQ(doc["meshes"].size(), 1u);
        EXPECT_EQ(doc["meshes"][0]["primitives"].size(), 1u);
        EXPECT_EQ(prim["mode"], 4);
        const auto& pos = doc["accessors"][prim["attributes"]["POSITION"].get<int>()];
        // The bounds have to be those of the mirrored positions: the engine's x runs from -4 to 1,
        // so the file's runs from -1 to 4. Mirroring without swapping the ends would give a min
        // above the max.
        EXPECT_EQ(pos["min"], nlohmann::json::parse("[-1, -1, 3]"));
        EXPECT_EQ(pos["max"], nlohmann::json::parse("[4, 5, 9]"));
        // Adds the view's offset and the accessor's, each 0 when left out. It ignores byteStride,
        // so the copies below hold only for tightly packed elements. The pointer leads into buffer
        // and is good only while that stays unchanged.
        auto data = [&](const nlohmann::json& accessor) {
            const auto& view = doc["bufferViews"][accessor["bufferView"].get<int>()];
            return buffer.data() + view.value("byteOffset", 0) + accessor.value("byteOffset", 0);
        };
        float p[9];
        std::memcpy(p, data(pos), sizeof p);
        EXPECT_EQ(std::vector<float>(p, p + 9), (std::vector<float>{-1, 2, 3, 4, 5, 6, 0, -1, 9}));
        const auto& idx = doc["accessors"][prim["indices"].get<int>()];
        EXPECT_EQ(idx["componentType"], 5123);  // unsigned short
        std::uint16_t i[3];
        std::memcpy(i, data(idx), sizeof i);
        EXPECT_EQ(std::vector<int>(i, i + 3), (std::vector<int>{0, 2, 1}));
        float uv[6], tan[12];
        std::memcpy(uv, data(doc["accessors"][prim["attributes"]["TEXCOORD_0"].get<int>()]), sizeof uv);
        // v is written as 1 - v: 0.25 becomes 0.75, 0 becomes 1 and 1 becomes 0, while u stays as
        // it is.
        EXPECT_EQ(std::vector<float>(uv, uv + 6), (std::vector<float>{0, 0.75f, 1, 1, 0, 0}));
        std::memcpy(tan, data(doc["accessors"][prim["attributes"]["TANGENT"].get<int>()]), sizeof tan);
        // The first vertex's tangent: (1, 0, 0, -1) has both its x and its handedness w turned
        // round by the mirror.
        EXPECT_EQ(std::vector<float>(tan, tan + 4), (std::vector<float>{-1, 0, 0, 1}));
    }
}

TEST(GltfMesh, MalformedFilesNameTheFileAndTheFault) {
    TempDir dir;
    Mesh tri("Tri");
    tri.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    tri.setTriangles({0, 1, 2});
    // The "truncated binary" case keeps 30 bytes of this: the 20 bytes of headers and the first 10
    // of the JSON, so the lengths in the headers promise more than is there.
    const auto glb = encodeGltf(tri, true);
    fs::copy_file(Fixtures / "two_parts.gltf", dir.path() / "lonely.gltf");  // its .bin stays behind

    struct Case {
        const char* what;
        fs::path file;
        const char* expected;
    };
    const Case cases[] = {
        {"missing file", dir.path() / "nothing.gltf", "no such mesh file"},
        {"not JSON", dir.write("text.gltf", std::string("this is not json")), ""},
        {"truncated binary", dir.write("cut.glb", std::string(glb.begin(), glb.begin() + 30)), ""},
        {"external buffer missing", dir.path() / "lonely.gltf", "two_parts.bin"},
        {"no mesh", dir.write("empty.gltf", std::string(R"({"asset": {"version": "2.0"}})")), "no mesh"},
        {"index out of range", Fixtures / "bad_index.gltf", "primitive 0: index 3 at position 2 is out of range"},
        {"accessor past its view", Fixtures / "bad_accessor.gltf", "4 elements do not fit in buffer view 0"},
        {"only lines", dir.write("lines.gltf", std::string(R"({"asset": {"version": "2.0"},
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "mode": 1}]}],
            "accessors": [{"componentType": 5126, "count": 2, "type": "VEC3"}]})")),
         "no TRIANGLES primitive"},
        {"wrong position type", dir.write("vec2.gltf", std::string(R"({"asset": {"version": "2.0"},
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
            "accessors": [{"componentType": 5126, "count": 3, "type": "VEC2"}]})")),
         "POSITION (accessor 0): expected 3 components, found 2"},
        {"too many vertices", dir.write("huge.gltf", std::string(R"({"asset": {"version": "2.0"},
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
            "accessors": [{"componentType": 5126, "count": 65536, "type": "VEC3"}]})")),
         "65536 vertices in all, more than the 65535"},
        // Loaded as an all-zero triangle: the data it needs is compressed by an extension we do not read.
        {"an extension required and not read", dir.write("draco.gltf", std::string(R"({"asset": {"version": "2.0"},
            "extensionsUsed": ["KHR_draco_mesh_compression"], "extensionsRequired": ["KHR_draco_mesh_compression"],
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
            "accessors": [{"componentType": 5126, "count": 3, "type": "VEC3"}]})")),
         "extensionsRequired[0]: the file requires \"KHR_draco_mesh_compression\", which this reader does not support"},
    };
    // ADD_FAILURE does not end the test, so the remaining cases still run after a file is wrongly
    // accepted. An exception that is not a std::runtime_error leaves the loop and fails the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            loadMesh(c.file);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            // rfind from position 0 can match only at the start, so the message has to begin with
            // the file's path.
            EXPECT_EQ(message.rfind(c.file.string() + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
            // The 2 is the length of ": "; a message has to say something after it.
            EXPECT_GT(message.size(), c.file.string().size() + 2) << "no reason given";
        }
    }
}

// The caller's mistake, not a bad file, hence std::invalid_argument, which is not a
// std::runtime_error. One mesh has a vertex but no triangles, the other is default-constructed.
TEST(GltfMesh, MeshWithoutTrianglesIsRefused) {
    Mesh points("Points");
    points.setVertices({{0, 0, 0}});
    EXPECT_THROW(encodeGltf(points, false), std::invalid_argument);
    EXPECT_THROW(encodeGltf(Mesh(), true), std::invalid_argument);
}
