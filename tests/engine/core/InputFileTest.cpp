// Every file the program takes from outside goes through one reading path: a folder, a device, a pipe, a file
// over its kind's limit or a link out of its folder is refused with the file's name and why, before anything is
// read (a pipe hung the export, /dev/zero was read until memory ran out, a link took an outside file into a mesh).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/assets/ExportTextures.h"
#include "engine/assets/MeshFiles.h"
#include "engine/core/InputFile.h"
#include "engine/core/ScriptedInput.h"
#include "engine/render/Image.h"
#include "platform/FieldCodec.h"
#include "platform/Log.h"
#include "tests/support/TestWorld.h"

using namespace kb;
namespace fs = std::filesystem;

namespace {

// A PNG that claims `side` x `side` pixels: stb reads the size from its header alone.
std::string pngClaiming(std::uint32_t side) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((side >> shift) & 0xff);
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((side >> shift) & 0xff);
    png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return png;
}

std::string refusal(const std::function<void()>& read) {
    try {
        read();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(InputFile, RefusedBeforeReadingWithTheFileAndTheReason) {
    test::TempDir outside, dir;
    const fs::path secret = outside.write("secret.bin", "outside data");
    dir.write("meshes/ok.bin", "inside data");
    fs::create_directories(dir / "meshes/folder");
    fs::create_symlink(secret, dir / "meshes/link.bin");
    fs::create_symlink(dir / "meshes/ok.bin", dir / "meshes/inner.bin");
    fs::create_symlink("/dev/zero", dir / "meshes/zero.bin");
    ASSERT_EQ(0, ::mkfifo((dir / "meshes/pipe.bin").c_str(), 0644));
    dir.write("build.json", std::string(limitOf(InputKind::BuildList).maxBytes + 1, ' '));
    struct Case {
        const char* name;
        fs::path file;
        InputKind kind;
        fs::path folder;
        std::string says;  // empty: read
    };
    const fs::path meshes = dir / "meshes";
    const Case cases[] = {
        {"a file inside", meshes / "ok.bin", InputKind::MeshData, dir.path(), ""},
        {"a link that stays inside", meshes / "inner.bin", InputKind::MeshData, dir.path(), ""},
        {"a link out of the folder", meshes / "link.bin", InputKind::MeshData, dir.path(),
         "leads outside its folder " + dir.path().string() + " (a symbolic link to "},
        {"a folder", meshes / "folder", InputKind::MeshData, dir.path(), "is a folder, not a file"},
        {"a device", "/dev/zero", InputKind::ScriptedInput, {}, "is not a regular file (a device, a pipe or a socket)"},
        {"a link to a device, without a folder",
         meshes / "zero.bin",
         InputKind::Texture,
         {},
         "is not a regular file (a device, a pipe or a socket)"},
        {"a pipe (opening it blocked)", meshes / "pipe.bin", InputKind::Sound, dir.path(),
         "is not a regular file (a device, a pipe or a socket)"},
        {"over its kind's limit",
         dir / "build.json",
         InputKind::BuildList,
         {},
         "is 1048577 bytes; the build list may hold at most 1048576"},
        {"missing", meshes / "none.bin", InputKind::Mesh, dir.path(), "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const std::string bytes = readInputFile(c.file, c.kind, c.folder);
            EXPECT_EQ(c.says, "") << "read " << bytes.size() << " bytes";
            EXPECT_EQ(bytes, "inside data");
        } catch (const InputFileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.file.string() + ": " + c.says, 0), 0u) << e.what();
            EXPECT_EQ(e.missing(), c.says == "no such file");
        }
    }
}

// What each reader says of such files (the messages of docs/bad-inputs.md).
TEST(InputFile, EachReaderSaysItAsItsOwnError) {
    test::TempDir outside, dir;
    outside.write("secret.bin", std::string(36, '\x01'));
    fs::create_directories(dir / "meshes");
    fs::create_symlink(outside / "secret.bin", dir / "meshes/link.bin");
    const std::string gltf = R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 36, "uri": "URI"}],
        "bufferViews": [{"buffer": 0, "byteLength": 36}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]})";
    auto naming = [&](const std::string& uri) {
        std::string text = gltf;
        text.replace(text.find("URI"), 3, uri);
        return text;
    };
    const fs::path folderBuffer = dir.write("meshes/folder.gltf", naming("."));
    const fs::path linkBuffer = dir.write("meshes/linked.gltf", naming("link.bin"));
    fs::create_symlink("/dev/zero", dir / "zero.obj");
    const fs::path huge = dir.write("huge.png", pngClaiming(16000));
    fs::create_directories(dir / "textures/folder.png");

    // A buffer naming a folder asked the glTF reader for 2^63 bytes.
    EXPECT_NE(std::string::npos, refusal([&] { loadMesh(folderBuffer, dir.path()); }).find("is a folder, not a file"))
        << refusal([&] { loadMesh(folderBuffer, dir.path()); });
    const std::string linked = refusal([&] { loadMesh(linkBuffer, dir.path()); });
    EXPECT_NE(std::string::npos, linked.find("leads outside its folder")) << linked;
    // A mesh that is a device was "no such mesh file".
    EXPECT_EQ(refusal([&] { loadMesh(dir / "zero.obj", "/"); }),
              (dir / "zero.obj").string() + ": is not a regular file (a device, a pipe or a socket)");
    EXPECT_EQ(refusal([&] { engine::ScriptedInput::fromFile("/dev/zero"); }),
              "/dev/zero: at $: is not a regular file (a device, a pipe or a socket)");
    // 31 KB of PNG claiming 16000x16000 took 4.47 GB once decoded.
    std::string why;
    EXPECT_FALSE(render::readImage(huge, &why));
    EXPECT_EQ(why, huge.string() + ": is 16000x16000 pixels; an image may be at most 8192x8192");
    // A texture that names a folder failed the export, blaming its output; now it is left out with a warning.
    log::Capture log;
    TextureImage image;
    EXPECT_FALSE(readTextureImage(dir / "textures/folder.png", image));
    EXPECT_TRUE(log.contains((dir / "textures/folder.png").string() +
                             ": is a folder, not a file; exporting the surface without it"));
}

}  // namespace
