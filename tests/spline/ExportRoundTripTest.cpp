// Road and whole-track exports of a shipped level read back: the project's own glTF reader gets the mesh the
// game built, the node tree places every mesh where the game draws it, and `kerbstone export` fails clearly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/GltfMesh.h"
#include "engine/assets/MeshFiles.h"
#include "engine/editor/MeshExport.h"
#include "engine/render/DrawList.h"
#include "spline/SplineFormer.h"
#include "tests/support/KerbstoneProcess.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using kb::Vector3;

// Loads one level, turns its road group or all that it draws into a MeshScene, saves that and
// compares the file with the data still in memory. Meshes are read back through loadMesh, while
// the node tree is checked by parsing the JSON inside the .glb directly. The comparisons need the
// world to stay unstepped between collecting and checking, since the draw list and the exported
// scene must describe the same frame. The last test runs the program itself and looks at its exit
// status, its output and the files it leaves.
const fs::path kLevel = fs::path(KB_ASSET_DIR) / "scenes" / "level_12.json";

// Loads the level and runs one frame, in that order, so that rebuilds pending after loading are
// done before a test reads the meshes.
struct Level {
    kb::test::TestWorld world;
    Level() {
        world->loadSceneFile(kLevel);
        world.step();
    }
};

// Positions and indices as stored, normals as unit vectors (what the writer promises), within 1e-6.
void expectSameMesh(const kb::Mesh& written, const kb::Mesh& read) {
    // The sizes are compared first because the loop below indexes both meshes by the written one's
    // vertex count. A failing ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(read.vertexCount(), written.vertexCount());
    ASSERT_EQ(read.triangles(), written.triangles());
    ASSERT_EQ(read.normals().size(), written.normals().size());
    for (std::size_t i = 0; i < written.vertices().size(); ++i) {
        ASSERT_LE(Vector3::distance(read.vertices()[i], written.vertices()[i]), 1e-6f) << "vertex " << i;
        // The mesh in memory may hold normals of other lengths, so it is brought to unit length
        // before the comparison.
        const Vector3 n = written.normals()[i].normalized();
        ASSERT_LE(Vector3::distance(read.normals()[i], n), 1e-6f) << "normal " << i;
    }
}

TEST(ExportRoundTrip, RoadAndTrackReadBackThroughTheOwnReader) {
    Level level;
    kb::test::TempDir dir;
    SplineFormer* road = level.world->findFirst<SplineFormer>();
    // Checked step by step, since the next line dereferences the list and its first entry.
    ASSERT_TRUE(road && road->LoftingGroups && !road->LoftingGroups->empty());
    const auto& group = *(*road->LoftingGroups)[0];
    ASSERT_TRUE(group.ResultMesh);
    // The same mesh goes through both forms, the binary .glb and the JSON .gltf, and has to come
    // back equal from each.
    for (const char* name : {"road.glb", "road.gltf"}) {
        SCOPED_TRACE(name);
        kb::saveMeshScene(kb::editor::meshSceneOf(group.ResultMesh, group.MeshFilter.get()), dir / name);
        expectSameMesh(*group.ResultMesh, *kb::loadMesh(dir / name));
    }
    // The reader takes a file's first mesh: the first one the scene draws.
    const kb::MeshScene track = kb::editor::drawnMeshScene(level.world.world());
    kb::saveMeshScene(track, dir / "track.glb");
    const kb::MeshSceneNode* first = nullptr;
    // Nodes without a mesh merely carry a transform and are passed over.
    for (const auto& n : track.nodes)
        if (!first && n.mesh) first = &n;
    ASSERT_TRUE(first);
    expectSameMesh(*first->mesh, *kb::loadMesh(dir / "track.glb"));
}

TEST(ExportRoundTrip, TheTrackHoldsWhatTheGameDrawsWhereItDrawsIt) {
    Level level;
    // Taken from the same world state as the scene below and used as the reference for counts,
    // matrices and order.
    const kb::render::DrawList draws = kb::render::collectDraws(level.world.world());
    const kb::MeshScene track = kb::editor::drawnMeshScene(level.world.world());
    long long triangles = 0, drawing = 0;
    // The comma joins both updates under the one if, so nodes without a mesh add neither triangles
    // nor a draw.
    for (const auto& n : track.nodes)
        if (n.mesh) triangles += n.mesh->triangleCount(), ++drawing;
    EXPECT_EQ(drawing, static_cast<long long>(draws.meshes.size()));
    EXPECT_EQ(triangles, kb::render::statsOf(draws).triangles);
    // Keeps the equalities above from passing on a level that draws nothing or next to nothing.
    EXPECT_GT(drawing, 10);

    // Every node's world matrix from the file, in glTF's frame, is the game's mirrored in x.
    kb::test::TempDir dir;
    kb::saveMeshScene(track, dir / "track.glb");
    const std::string glb = kb::test::readBytes(dir / "track.glb");
    // A .glb starts with a 12-byte header, followed by the first chunk's length at byte 12 and its
    // type at byte 16; the JSON text therefore begins at byte 20. memcpy avoids a misaligned read,
    // and the host is taken to be little-endian like the file.
    std::uint32_t length;
    std::memcpy(&length, glb.data() + 12, 4);
    const auto doc = nlohmann::json::parse(glb.begin() + 20, glb.begin() + 20 + length);
    // Equal counts let one index address both the file's node and the scene's node in the walk
    // below.
    ASSERT_EQ(doc["nodes"].size(), track.nodes.size());
    // Mirroring is its own inverse, so putting it on both sides of a matrix changes the frame
    // without leaving a reflection in it. A game translation of (5, 0, 2) becomes (-5, 0, 2) in
    // the file.
    const kb::Matrix4x4 mirror = kb::Matrix4x4::scale({-1, 1, 1});
    std::vector<kb::Matrix4x4> drawnAt;  // the game's matrix of every node drawing a mesh, in file order
    // A std::function rather than auto, because the lambda calls itself for the children. It
    // carries two parent matrices down, one built from the file and one from the scene, so an
    // error in a parent shows in its children as well.
    std::function<void(int, const kb::Matrix4x4&, const kb::Matrix4x4&)> visit =
        [&](int i, const kb::Matrix4x4& fileParent, const kb::Matrix4x4& gameParent) {
            const auto& node = doc["nodes"][static_cast<std::size_t>(i)];
            // glTF leaves out fields that hold their default, so these fall back to no
            // translation, no rotation and unit scale.
            const auto t = node.value("translation", std::vector<float>{0, 0, 0});
            const auto r = node.value("rotation", std::vector<float>{0, 0, 0, 1});
            const auto s = node.value("scale", std::vector<float>{1, 1, 1});
            const kb::Matrix4x4 file =
                fileParent * kb::Matrix4x4::trs({t[0], t[1], t[2]}, {r[0], r[1], r[2], r[3]}, {s[0], s[1], s[2]});
            const kb::MeshSceneNode& n = track.nodes[static_cast<std::size_t>(i)];
            const kb::Matrix4x4 game = gameParent * kb::Matrix4x4::trs(n.position, n.rotation, n.scale);
            const kb::Matrix4x4 expected = mirror * game * mirror;
            for (int k = 0; k < 16; ++k) ASSERT_NEAR(file.m[k], expected.m[k], 1e-3f) << n.name << " element " << k;
            // Recorded before the children are visited, so the list is in depth-first order with
            // parents first.
            if (node.contains("mesh")) drawnAt.push_back(game);
            for (const int c : node.value("children", std::vector<int>{})) visit(c, file, game);
        };
    for (const int root : doc["scenes"][0]["nodes"]) visit(root, {}, {});
    // ...and the game's matrices along the tree are those it draws with, in its drawing order.
    ASSERT_EQ(drawnAt.size(), draws.meshes.size());
    // Compared index by index: a right set of matrices in another order fails too.
    for (std::size_t i = 0; i < drawnAt.size(); ++i)
        for (int k = 0; k < 16; ++k) ASSERT_NEAR(drawnAt[i].m[k], draws.meshes[i].model.m[k], 1e-3f) << i;
}

TEST(ExportCommand, WritesTheTrackAndFailsClearlyOnBadInput) {
    kb::test::TempDir dir;
    auto run = [&](const std::vector<std::string>& args) { return kb::test::runKerbstone(args); };
    // Runs the real program as a separate process, so argument parsing and the exit status are
    // covered as well as the writer.
    const kb::test::ProgramRun ok = run({"export", kLevel.string(), "--out", (dir / "track.gltf").string()});
    ASSERT_TRUE(ok.exited && ok.status == 0) << ok.output;
    EXPECT_NE(ok.output.find("Wrote "), std::string::npos) << ok.output;
    EXPECT_TRUE(fs::exists(dir / "track_road.png")) << ok.output;  // the road's texture beside the .gltf
    // The arguments of a run that must fail and a piece of text its output has to contain.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"export", (dir / "missing.json").string(), "--out", (dir / "t.glb").string()}, "no such scene file"},
        {{"export", dir.write("bad.json", "{ \"objects\": [ { \"id\": 1 ").string(), "--out", (dir / "t.glb").string()},
         "bad.json"},
        {{"export", kLevel.string(), "--out", (dir / "no" / "such" / "t.glb").string()}, "no such folder"},
        {{"export", kLevel.string(), "--out", (dir / "t.stl").string()}, "expected .obj, .gltf or .glb"},
        {{"export", kLevel.string(), "--out", dir.path().string()}, "is a folder"},
    };
    // The exited flag is required beside the nonzero status, so a run that ended in some other way
    // does not count as a clear failure.
    for (const Case& c : cases) {
        const kb::test::ProgramRun r = run(c.args);
        EXPECT_TRUE(r.exited && r.status != 0) << c.says;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    // Two of the failing runs name this target; neither may leave a file there, not even a partial
    // one.
    EXPECT_FALSE(fs::exists(dir / "t.glb"));
    EXPECT_FALSE(fs::exists(dir / "t.stl"));
}

}  // namespace
