// Mesh files from outside: what a hostile or broken file may cost and reach. JSON nested beyond the limit of
// every JSON we read, files named outside the asset folder, and files that parse to no triangle are refused
// with the file named; none of them crashes or reads what it should not.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/GltfMesh.h"
#include "engine/assets/MeshFiles.h"
#include "engine/assets/ObjMesh.h"
#include "platform/Assets.h"
#include "platform/Mesh.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;
using kb::test::TempDir;

namespace {

// The same JSON as a .glb: header, then the JSON chunk padded with spaces.
std::string glb(std::string json) {
    while (json.size() % 4) json += ' ';
    std::string out = "glTF";
    auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    u32(2);
    u32(static_cast<std::uint32_t>(20 + json.size()));
    u32(static_cast<std::uint32_t>(json.size()));
    u32(0x4E4F534Au);
    return out + json;
}

// One triangle whose 36 bytes of positions come from the buffer's `uri`.
std::string triangleNaming(const std::string& bufferUri, const std::string& more = "") {
    return R"({"asset": {"version": "2.0"}, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
        "buffers": [{"byteLength": 36, "uri": ")" +
           bufferUri + R"("}], "bufferViews": [{"buffer": 0, "byteLength": 36}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}])" +
           more + "}";
}

// 36 bytes of a triangle, as a .bin file would hold them.
std::string triangleBytes() {
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    return std::string(reinterpret_cast<const char*>(p), sizeof p);
}

std::string errorOf(const std::function<void()>& load) {
    try {
        load();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(MeshFromOutside, JsonNestedBeyondTheLimitIsRefusedInTextAndBinaryFiles) {
    TempDir dir;
    // 20,000 levels overflowed the parser's stack; one level past the limit is refused at its bracket.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    // Inside the file's outer object: 255 levels reach the limit of 256, 256 go past it.
    const std::string limit = std::string(255, '[') + std::string(255, ']');
    const std::string past = std::string(256, '[') + std::string(256, ']');
    const std::string head = R"({"asset": {"version": "2.0"}, "extras": )";
    struct Case {
        const char* name;
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {"deep.gltf", head + deep + "}", "at line 1, column 296: JSON nested deeper than 256 levels"},
        {"deep.glb", glb(head + deep + "}"), "at line 1, column 296: JSON nested deeper than 256 levels"},
        {"past.gltf", head + past + "}", "at line 1, column 296: JSON nested deeper than 256 levels"},
        {"limit.gltf", head + limit + "}", "no mesh"},
        // Brackets inside strings do not count.
        {"string.gltf", R"({"asset": {"version": "2.0"}, "extras": ")" + deep + R"("})", "no mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.write(c.name, c.file);
        const std::string error = errorOf([&] { kb::loadMesh(file); });
        EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(MeshFromOutside, FilesNamedOutsideTheAssetFolderAreRefusedWithTheField) {
    TempDir dir;
    dir.write("secret.bin", triangleBytes());
    dir.write("assets/shared/tri.bin", triangleBytes());
    dir.write("assets/meshes/tri.bin", triangleBytes());
    const fs::path root = dir / "assets";
    struct Case {
        const char* name;
        std::string file;
        std::string error;  // empty: loads
    };
    const std::string absolute = (dir / "secret.bin").string();
    // ROOT stands for the asset folder.
    const Case cases[] = {
        {"parent", triangleNaming("../../secret.bin"),
         R"(buffers[0].uri "../../secret.bin" leaves the asset folder ROOT)"},
        {"escaped parent", triangleNaming("%2e%2e/%2E%2E/secret.bin"),
         R"(buffers[0].uri "%2e%2e/%2E%2E/secret.bin" leaves the asset folder ROOT)"},
        {"absolute", triangleNaming(absolute),
         "buffers[0].uri \"" + absolute +
             "\" is an absolute path; the files a mesh names must lie in its asset folder ROOT"},
        {"image", triangleNaming("tri.bin", R"(, "images": [{"uri": "../../secret.png"}])"),
         R"(images[0].uri "../../secret.png" leaves the asset folder ROOT)"},
        {"beside", triangleNaming("tri.bin"), ""},
        {"elsewhere in the asset folder", triangleNaming("../shared/tri.bin"), ""},
        {"in and out again", triangleNaming("../meshes/./tri.bin"), ""},
        {"data uri",
         triangleNaming("data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8A"
                        "AAAA"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.write("assets/meshes/tri.gltf", c.file);
        kb::Assets loader(root);
        const std::string error = errorOf([&] { loader.load<kb::Mesh>("meshes/tri.gltf"); });
        std::string expected = c.error.empty() ? "no error" : file.string() + ": " + c.error;
        if (const auto at = expected.find("ROOT"); at != std::string::npos) expected.replace(at, 4, root.string());
        EXPECT_EQ(error, expected);
    }
    // Without an asset folder the mesh file's own folder is the limit.
    const fs::path lone = dir.write("assets/meshes/up.gltf", triangleNaming("../shared/tri.bin"));
    EXPECT_NE(errorOf([&] { kb::loadMesh(lone); }).find("leaves the asset folder " + (root / "meshes").string()),
              std::string::npos);
}

TEST(MeshFromOutside, AFileMissingBesideTheMeshIsNotTakenFromTheWorkingFolder) {
    TempDir dir;
    dir.write("work/tri.bin", triangleBytes());
    const fs::path file = dir.write("assets/tri.gltf", triangleNaming("tri.bin"));
    const fs::path before = fs::current_path();
    fs::current_path(dir / "work");
    const std::string error = errorOf([&] { kb::loadMesh(file); });
    fs::current_path(before);
    EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find("tri.bin"), std::string::npos) << error;
}

TEST(MeshFromOutside, AFileThatParsesToNoTriangleIsAnErrorNamingIt) {
    TempDir dir;
    std::string noise;
    for (int i = 0; i < 512; ++i) noise += static_cast<char>((i * 151 + 7) % 256);
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"empty.obj", "", "no faces ('f' lines): nothing to make a mesh of"},
        {"text.obj", "hello world\nthis is a text file\n", "no faces ('f' lines): nothing to make a mesh of"},
        {"noise.obj", noise, "no faces ('f' lines): nothing to make a mesh of"},
        {"points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "no faces ('f' lines): nothing to make a mesh of"},
        {"empty.gltf", R"({"asset": {"version": "2.0"}, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
            "accessors": [{"componentType": 5126, "count": 0, "type": "VEC3"}]})",
         "mesh 0 has no triangles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.write(c.name, c.text);
        EXPECT_EQ(errorOf([&] { kb::loadMesh(file); }), file.string() + ": " + c.error);
    }
}
