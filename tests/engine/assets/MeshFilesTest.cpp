/*
 * Runs saveMesh and loadMesh against real files in a temporary folder, so format choice, error
 * text and the state of the disk are checked together. Meshes come from the primitives and go out
 * through saveMesh; they are then read back or compared with the source. Failing calls go through
 * expectErrorNaming, and a listing of the folder afterwards shows what the call left there. Each
 * test has its own TempDir, so the listings can name the exact content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "engine/assets/MeshFiles.h"
#include "platform/MeshPrimitives.h"
#include "tests/support/TestWorld.h"

using namespace kb;
namespace fs = std::filesystem;

using kb::test::TempDir;

namespace {

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Passes only if the action throws a std::runtime_error whose text starts with the file's path and
// a colon and contains the reason. An exception of another type is not caught here and fails the
// whole test. rfind with start position 0 can match only at the beginning, so a result of 0 means
// "starts with".
void expectErrorNaming(const std::function<void()>& action, const fs::path& file, const std::string& reason) {
    try {
        action();
        ADD_FAILURE() << "no error for " << file;
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
}

}  // namespace

TEST(MeshFiles, ChoosesTheFormatByExtensionInAnyCase) {
    TempDir dir;
    const MeshPtr sphere = primitives::sphere(1.0f, 8);
    for (const char* name : {"a.obj", "b.OBJ", "c.gltf", "d.GLTF", "e.glb", "f.Glb"}) {
        SCOPED_TRACE(name);
        const fs::path file = dir.path() / name;
        saveMesh(*sphere, file);
        const MeshPtr back = loadMesh(file);
        EXPECT_EQ(back->vertices(), sphere->vertices());
        EXPECT_EQ(back->triangles(), sphere->triangles());
        // The round trip alone would also pass if writer and reader agreed on the wrong format.
        // The first bytes settle it: a binary glTF file starts with the letters "glTF", a JSON one
        // with its opening brace.
        const std::string head = contents(file).substr(0, 4);
        const std::string ext = fs::path(name).extension().string();
        if (ext == ".glb" || ext == ".Glb") {
            EXPECT_EQ(head, "glTF");
        } else if (ext == ".gltf" || ext == ".GLTF") {
            EXPECT_EQ(head[0], '{');
        } else {
            EXPECT_EQ(head, "# Ke");
        }
    }
}

TEST(MeshFiles, UnknownTypesMissingFilesAndFoldersAreNamed) {
    TempDir dir;
    const MeshPtr box = primitives::box();
    std::ofstream(dir.path() / "model.fbx") << "x";
    expectErrorNaming([&] { loadMesh(dir.path() / "model.fbx"); }, dir.path() / "model.fbx",
                      "unknown mesh file type '.fbx'; expected .obj, .gltf or .glb");
    // This file does not exist either, yet the error is about its type: the extension is checked
    // before the disk is asked.
    expectErrorNaming([&] { loadMesh(dir.path() / "noext"); }, dir.path() / "noext", "unknown mesh file type ''");
    expectErrorNaming([&] { loadMesh(dir.path() / "gone.obj"); }, dir.path() / "gone.obj", "no such mesh file");
    expectErrorNaming([&] { loadMesh(dir.path()); }, dir.path(), "unknown mesh file type");
    expectErrorNaming([&] { saveMesh(*box, dir.path() / "out.stl"); }, dir.path() / "out.stl",
                      "unknown mesh file type");
    expectErrorNaming([&] { saveMesh(*box, dir.path() / "sub" / "out.obj"); }, dir.path() / "sub" / "out.obj",
                      "folder '" + (dir.path() / "sub").string() + "' does not exist");
    // The refused saves must leave nothing: no "out.stl" and no "sub" folder made on the way.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"model.fbx"});
}

TEST(MeshFiles, SaveReplacesTheFileWholeAndAFailedSaveKeepsTheOldOne) {
    TempDir dir;
    const fs::path file = dir.path() / "road.glb";
    saveMesh(*primitives::box(), file);
    const MeshPtr plane = primitives::plane(2, 2, 3);
    saveMesh(*plane, file);
    EXPECT_EQ(loadMesh(file)->vertices(), plane->vertices());
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"road.glb"});  // no temporary file left behind

    const std::string before = contents(file);
    // The target already holds a good mesh, so the bytes taken before show whether the refusal
    // came before the old file was touched.
    expectErrorNaming([&] { saveMesh(Mesh("Empty"), file); }, file, "no triangles");
    EXPECT_EQ(contents(file), before);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"road.glb"});

    // A non-finite value would give a file nothing can read back: refused in every format.
    Mesh broken(*plane);
    broken.setName("Broken");
    std::vector<Vector3> normals = broken.normals();
    normals[5].y = std::numeric_limits<float>::quiet_NaN();
    broken.setNormals(normals);
    for (const char* name : {"road.glb", "road.gltf", "road.obj"}) {
        expectErrorNaming([&] { saveMesh(broken, dir.path() / name); }, dir.path() / name,
                          "mesh \"Broken\": normal 5 is not finite");
    }
    // Two of the three refused names did not exist before, so the listing also shows that no new
    // file appeared for them.
    EXPECT_EQ(contents(file), before);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"road.glb"});

    // Saving into a file name that is a folder fails at the rename and cleans up.
    fs::create_directory(dir.path() / "taken.obj");
    fs::create_directory(dir.path() / "taken.obj" / "inside");
    expectErrorNaming([&] { saveMesh(*plane, dir.path() / "taken.obj"); }, dir.path() / "taken.obj", "cannot replace");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"road.glb", "taken.obj"}));
}
