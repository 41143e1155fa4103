// glTF data that parses as glTF but cannot make a mesh: refused with the accessor at fault, before anything
// large is allocated. The files under tests/data/fuzz/gltf_mesh are inputs found by fuzz/gltf_mesh.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/GltfMesh.h"
#include "engine/assets/GltfWriter.h"
#include "platform/MeshPrimitives.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// A file that cannot be opened gives an empty vector here, not an error; it then shows up as a
// wrong message in the comparison. Binary mode keeps the bytes as they are stored on every
// platform.
std::vector<std::uint8_t> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only std::runtime_error is turned into text. A std::bad_alloc from an oversized allocation is
// not one, so it escapes and fails the test instead of passing for a refusal. Input that is
// accepted gives "no error", which has no file name in front and so equals none of the expected
// messages.
std::string errorOf(const std::vector<std::uint8_t>& bytes, const fs::path& name) {
    try {
        kb::parseGltf(bytes, name);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(GltfBadData, ReadFromMemoryLikeTheFile) {
    const kb::MeshPtr box = kb::primitives::box({1, 2, 3});
    for (bool binary : {false, true}) {
        const kb::MeshPtr m = kb::parseGltf(kb::encodeGltf(*box, binary), binary ? "box.glb" : "box.gltf");
        // Mirroring x only changes a sign and loses no bits, so positions that were written and
        // read back must be exactly equal, without a tolerance.
        EXPECT_EQ(m->vertices(), box->vertices());
        EXPECT_EQ(m->triangles(), box->triangles());
    }
}

TEST(GltfBadData, RefusedWithTheAccessorAtFault) {
    // Left open inside the primitives list: each case adds its primitive, closes the list and the
    // mesh, and goes on with its own accessors.
    const std::string head = R"({"asset": {"version": "2.0"}, "meshes": [{"primitives": [)";
    // One triangle; the first float is `x` (base64 of its four bytes, little-endian).
    auto triangle = [&](const char* x) {
        return head + R"({"attributes": {"POSITION": 0}}]}],
          "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,)" +
               std::string(x) +
               R"(AAAAAAAAAAAAAIA/AAAAAAAAAAAAAAAAAAAAAAAAgD8="}],
          "bufferViews": [{"buffer": 0, "byteLength": 36}],
          "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}]})";
    };
    struct Case {
        const char* name;
        std::string file;
        std::string error;
    };
    // The count 42949672963 is 10 * 2^32 + 3. Cut to 32 bits it would become 3, which looks like
    // one good triangle and, for the normals, is just the count expected.
    const std::vector<Case> cases = {
        {"NaN position", triangle("AADAfw"), "mesh 0 primitive 0 POSITION (accessor 0): element 0 is not finite"},
        {"infinite position", triangle("AACAfw"), "mesh 0 primitive 0 POSITION (accessor 0): element 0 is not finite"},
        // Accessors without a buffer view read as zeros and may claim any count: checked before reading.
        {"vertex count beyond memory", head + R"({"attributes": {"POSITION": 0}}]}],
           "accessors": [{"componentType": 5126, "count": 42949672963, "type": "VEC3"}]})",
         "mesh 0 primitive 0: 42949672963 vertices in all, more than the 65535 a mesh can hold with 16-bit indices"},
        {"normal count beyond memory", head + R"({"attributes": {"POSITION": 0, "NORMAL": 1}}]}],
           "accessors": [{"componentType": 5126, "count": 3, "type": "VEC3"},
                         {"componentType": 5126, "count": 42949672963, "type": "VEC3"}]})",
         "mesh 0 primitive 0 NORMAL: 42949672963 elements, expected one per vertex (3)"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(bytesOf(c.file), "bad.gltf"), "bad.gltf: " + c.error) << c.name;

    const fs::path found = fs::path(KB_TEST_DATA_DIR) / "fuzz" / "gltf_mesh";
    // Element 1 is at fault here, where the cases built above fail at element 0: the check must go
    // on past a finite first element.
    EXPECT_EQ(errorOf(readFile(found / "nan-position.glb"), "nan-position.glb"),
              "nan-position.glb: mesh 0 primitive 0 POSITION (accessor 0): element 1 is not finite");
    EXPECT_EQ(errorOf(readFile(found / "huge-bufferless-uv.glb"), "huge-bufferless-uv.glb"),
              "huge-bufferless-uv.glb: mesh 0 primitive 0 TEXCOORD_0: 42949672963 elements, expected one per "
              "vertex (3)");
}
