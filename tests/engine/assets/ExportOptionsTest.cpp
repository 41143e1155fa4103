// What the exports carry beyond the meshes: quantised and external glTF, the .glb's size limit, lights,
// cameras, polylines and extras, and the OBJ's baked tint and polylines.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/assets/GltfMesh.h"
#include "engine/assets/GltfWriter.h"
#include "engine/assets/MeshFiles.h"
#include "engine/assets/ObjWriter.h"
#include "engine/render/Image.h"
#include "platform/MeshPrimitives.h"
#include "tests/support/KerbstoneProcess.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace kb;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Encodes small hand-built scenes as glTF, .glb and OBJ and checks the result at the level of the
// format: accessor types, chunk offsets, indices and file names. Most tests start from one box
// node, add nodes, materials or options, and then read the output as JSON, as raw bytes or through
// the project's own reader. Scene parts refer to each other by index, so the order in which nodes,
// lights, cameras and materials are added decides the numbers expected later. Both formats mirror
// x, which the expected coordinates take into account.
Json jsonOf(const std::vector<std::uint8_t>& gltf) { return Json::parse(gltf.begin(), gltf.end()); }

// Gives a scene whose node 0 carries the mesh; nodes added later are numbered from 1.
MeshScene boxScene(MeshPtr box) {
    MeshScene scene = MeshScene::single(std::move(box));
    scene.nodes[0].name = "Crate";
    return scene;
}

TEST(GltfSize, AGlbPastItsThirtyTwoBitLengthIsRefused) {
    // A 12-byte header and two 8-byte chunk headers add 28 bytes: 28 + 100 + 400 = 528. The next
    // line reaches the largest 32-bit value exactly, which is still accepted.
    EXPECT_EQ(glbLength(100, 400), 528u);
    EXPECT_EQ(glbLength(0, 0xFFFFFFFFu - 28), 0xFFFFFFFFu);
    // One byte too many, then sizes that would look small if cut to 32 bits, then two maximal
    // sizes whose 64-bit sum with the 28 bytes wraps round to 26. A check made only after adding
    // would let the last pair through.
    for (const auto& [json, bin] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, 0xFFFFFFFFu - 27}, {1ull << 32, 0}, {8, 1ull << 33}, {~std::size_t{0}, ~std::size_t{0}}}) {
        try {
            glbLength(json, bin);
            ADD_FAILURE() << json << " + " << bin << " accepted";
        } catch (const std::length_error& e) {
            EXPECT_NE(std::string(e.what()).find("4 GiB"), std::string::npos) << e.what();
        }
    }
}

TEST(GltfQuantize, ChannelsWithinTheToleranceAreIntegersAndReadBack) {
    // A node with children keeps float positions (the scale that restores integers would reach them too), so
    // the project's reader, which ignores node transforms, reads the mesh back.
    const MeshPtr box = primitives::box({2, 1, 3});
    MeshScene scene = boxScene(box);
    scene.add(MeshSceneNode::placed("Child"), 0);
    // The first option puts buffers and images in files of their own, the second turns on 16-bit
    // channels; the flag before the name chooses .glb.
    const GltfFiles files = encodeGltf(scene, false, "crate", {false, true});
    const Json doc = jsonOf(files.main);
    const Json& attributes = doc["meshes"][0]["primitives"][0]["attributes"];
    // glTF's component types: 5126 is float, 5122 a signed and 5123 an unsigned 16-bit integer.
    EXPECT_EQ(doc["accessors"][attributes["POSITION"].get<int>()]["componentType"], 5126);
    EXPECT_EQ(doc["accessors"][attributes["NORMAL"].get<int>()]["componentType"], 5122);
    EXPECT_EQ(doc["accessors"][attributes["TEXCOORD_0"].get<int>()]["componentType"], 5123);
    // Listed as required and not just used, since a reader without the extension cannot make sense
    // of these integer attributes.
    EXPECT_EQ(doc["extensionsRequired"], Json::parse("[\"KHR_mesh_quantization\"]"));
    const MeshPtr back = parseGltf(files.main, "crate.gltf");
    ASSERT_EQ(back->vertexCount(), box->vertexCount());
    for (std::size_t i = 0; i < box->normals().size(); ++i) {
        // Normals and uv have been rounded to 16 bits, so they are compared within a tolerance;
        // positions stayed float and must come back exactly.
        EXPECT_LE(Vector3::distance(back->normals()[i], box->normals()[i]), 1e-4f) << i;
        EXPECT_LE(Vector2::distance(back->uv()[i], box->uv()[i]), 1e-4f) << i;
        EXPECT_EQ(back->vertices()[i], box->vertices()[i]) << i;
    }
    // uv beyond 0..1 (a tiled road) has no 16-bit form within the tolerance: it stays float.
    const MeshPtr tiled = primitives::box();
    std::vector<Vector2> uv = tiled->uv();
    // A coordinate of 1 becomes 7.5, outside the range that a normalised unsigned integer can
    // hold.
    for (Vector2& t : uv) t = t * 7.5f;
    tiled->setUv(uv);
    const Json tiledDoc = jsonOf(encodeGltf(boxScene(tiled), false, "tiled", {false, true}).main);
    const int tex = tiledDoc["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"];
    EXPECT_EQ(tiledDoc["accessors"][tex]["componentType"], 5126);
}

TEST(GltfQuantize, PositionsOfALeafAreIntegersItsNodeScalesBack) {
    const MeshPtr box = primitives::box({2, 1, 3});
    MeshScene scene = boxScene(box);
    // An offset of its own makes the test notice if the translation that restores the integers
    // replaced the node's position instead of being combined with it.
    scene.nodes[0].position = {5, 1, -2};
    const std::vector<std::uint8_t> glb = encodeGltf(scene, true, "crate", {false, true}).main;
    std::uint32_t length;
    // The JSON chunk's length follows the 12-byte file header. Its text starts at byte 20, after
    // length and type, and the binary data another 8-byte chunk header beyond its end.
    std::memcpy(&length, glb.data() + 12, 4);
    const Json doc = Json::parse(glb.begin() + 20, glb.begin() + 20 + length);
    const std::uint8_t* bin = glb.data() + 20 + length + 8;
    const Json& node = doc["nodes"][0];
    const Json& a = doc["accessors"][doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"].get<int>()];
    ASSERT_EQ(a["componentType"], 5122);
    const Json& view = doc["bufferViews"][a["bufferView"].get<int>()];
    // Without a stride in the view the vertices are tightly packed: three 16-bit values, 6 bytes.
    const std::size_t stride = view.value("byteStride", 6), offset = view.value("byteOffset", 0);
    // What a reader computes: translation + scale * q, in glTF's frame (x mirrored).
    for (std::size_t i = 0; i < box->vertices().size(); ++i) {
        std::int16_t q[3];
        // Copied out because the byte buffer promises no alignment for 16-bit reads.
        std::memcpy(q, bin + offset + i * stride, 6);
        const Vector3 engine = box->vertices()[i] + scene.nodes[0].position;
        // With the node at x = 5, a vertex at local x = 1 is at 6 in the engine and is expected at
        // -6 in the file.
        const float expected[3] = {0.0f - engine.x, engine.y, engine.z};
        for (std::size_t c = 0; c < 3; ++c) {
            const float read = node["translation"][c].get<float>() + node["scale"][c].get<float>() * q[c];
            EXPECT_NEAR(read, expected[c], 1e-4f) << i << " " << c;
        }
    }
}

TEST(GltfExternal, TheBufferAndImagesLieBesideTheFile) {
    test::TempDir dir;
    MeshScene scene = boxScene(primitives::box());
    // Two by two pixels of four channels make the 16 bytes.
    render::Image image{2, 2, std::vector<std::uint8_t>(16, 200)};
    render::writePng(dir / "tex.png", image);
    scene.materials.push_back(MeshSceneMaterial::of("Crate", Color::white(), dir / "tex.png", true));
    scene.nodes[0].material = 0;
    // The output goes into a folder apart from the source texture, so the image listed there must
    // have been put there by the export.
    fs::create_directories(dir / "out");
    for (const char* name : {"crate.gltf", "crate.glb"}) {
        SCOPED_TRACE(name);
        const auto files = saveMeshScene(scene, dir / "out" / name, {true, false});
        const bool binary = fs::path(name).extension() == ".glb";
        std::vector<fs::path> expected{dir / "out" / name, dir / "out" / "crate_tex.png"};
        // Expected order: the main file, the images, then the buffer. A .glb carries its buffer
        // inside, so it has no .bin even when its images are external.
        if (!binary) expected.push_back(dir / "out" / "crate.bin");
        EXPECT_EQ(files, expected);
        const MeshPtr back = loadMesh(dir / "out" / name);
        EXPECT_EQ(back->vertices(), scene.nodes[0].mesh->vertices());
    }
    const Json doc = Json::parse(test::readBytes(dir / "out" / "crate.gltf"));
    // Bare file names, relative to the .gltf, so the folder can be moved as a whole.
    EXPECT_EQ(doc["buffers"][0]["uri"], "crate.bin");
    EXPECT_EQ(doc["images"][0]["uri"], "crate_tex.png");
}

TEST(GltfSceneParts, LightsCamerasLinesAndExtrasAreWritten) {
    MeshScene scene = boxScene(primitives::box());
    scene.lights.push_back({"Sun", Color(1, 1, 1, 1), 0.9f});
    scene.cameras.push_back({"View", 90.0f, 0.5f, 800.0f});
    MeshSceneNode sun = MeshSceneNode::placed("Sun-light"), view = MeshSceneNode::placed("View-camera"),
                  line = MeshSceneNode::placed("Road-centreline");
    // These are indices into the scene's lists of lights and cameras, filled above.
    sun.light = 0;
    view.camera = 0;
    line.line = {{0, 0, 0}, {1, 0, 2}, {3, 1, 4}};
    Value meaning = Value::object();
    meaning.set("kind", "road");
    line.extras = meaning;
    // The second argument is the parent's index, -1 for none. The crate is node 0, so light,
    // camera and line become nodes 1, 2 and 3, the indices read below.
    scene.add(std::move(sun), 0);
    scene.add(std::move(view), 0);
    scene.add(std::move(line), -1);
    scene.extras = Value::object();
    scene.extras.set("ambient", Value(Value::Array{0.25, 0.5, 1.0}));
    const Json doc = jsonOf(encodeGltf(scene, false, "parts").main);
    EXPECT_EQ(doc["nodes"][1]["extensions"]["KHR_lights_punctual"]["light"], 0);
    const Json& light = doc["extensions"]["KHR_lights_punctual"]["lights"][0];
    EXPECT_EQ(light["type"], "directional");
    EXPECT_FLOAT_EQ(light["intensity"].get<float>(), 0.9f);
    EXPECT_EQ(doc["nodes"][2]["camera"], 0);
    // The scene gives 90 degrees, glTF stores radians: half of pi.
    EXPECT_NEAR(doc["cameras"][0]["perspective"]["yfov"].get<float>(), 1.5707964f, 1e-6f);
    const Json& strip = doc["meshes"][doc["nodes"][3]["mesh"].get<int>()]["primitives"][0];
    // Mode 3 is a line strip, so the three points are written once each and joined in order.
    EXPECT_EQ(strip["mode"], 3);
    EXPECT_EQ(doc["accessors"][strip["attributes"]["POSITION"].get<int>()]["count"], 3);
    // The project's own data sits under one key of its own, which keeps it apart from extras of
    // other programs.
    EXPECT_EQ(doc["nodes"][3]["extras"]["kerbstone"]["kind"], "road");
    EXPECT_EQ(doc["scenes"][0]["extras"]["kerbstone"]["ambient"], Json::parse("[0.25, 0.5, 1]"));
    // An exact comparison: with default options the quantisation extension must not be announced.
    EXPECT_EQ(doc["extensionsUsed"], Json::parse("[\"KHR_lights_punctual\"]"));
}

TEST(ObjSceneWriter, TheTintIsBakedIntoTheTextureAndLinesAreKept) {
    test::TempDir dir;
    MeshScene scene = boxScene(primitives::box());
    render::writePng(dir / "tex.png", render::Image{1, 1, {200, 100, 50, 255}});
    // The tint's hex form becomes part of the image name: 0.5 of 255 rounds to 128, or 80, then ff
    // and 00. Different tints of one texture thus get different files.
    scene.materials.push_back(MeshSceneMaterial::of("Ground", Color(0.5f, 1.0f, 0.0f, 1), dir / "tex.png", true));
    scene.nodes[0].material = 0;
    MeshSceneNode line = MeshSceneNode::placed("Road-centreline", {1, 0, 0});
    line.line = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    scene.add(std::move(line), -1);
    const ObjFiles files = encodeObj(scene, "t");
    // Readers use map_Kd in place of Kd: the colour is in the texture, Kd white.
    EXPECT_NE(files.mtl.find("newmtl Ground\nKd 1 1 1\nd 1\nillum 1\nmap_Kd t_tex_tint_80ff00.png\n"),
              std::string::npos)
        << files.mtl;
    ASSERT_EQ(files.sideFiles.size(), 1u);
    fs::path png = dir / "tinted.png";
    {
        std::string bytes(files.sideFiles[0].bytes.begin(), files.sideFiles[0].bytes.end());
        // The reader takes a path, so the encoded bytes have to be written to disk first.
        dir.write("tinted.png", bytes);
    }
    const auto tinted = render::readImage(png);
    ASSERT_TRUE(tinted);
    // Each channel is multiplied by the tint: 200 * 0.5 = 100, 100 * 1 = 100, 50 * 0 = 0, with
    // alpha kept at 255.
    EXPECT_EQ(tinted->rgba, (std::vector<std::uint8_t>{100, 100, 0, 255}));
    // The node's position is added to the points and x mirrored, so 0 + 1 becomes -1. OBJ counts
    // vertices from 1 through the whole file, and the box takes 24, four for each of its six
    // faces, so the line starts at 25.
    EXPECT_NE(files.obj.find("o Road-centreline\nv -1 0 0\nv -1 0 1\nv -1 0 2\nl 25 26 27\n"), std::string::npos)
        << files.obj.substr(files.obj.size() - 200);
    EXPECT_EQ(files.counts.lines, 1u);
    // Two triangles for each of the six faces; the line is counted apart.
    EXPECT_EQ(files.counts.triangles, 12u);
}

}  // namespace
