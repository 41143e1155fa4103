// glTF bytes (text or binary): any bytes either give a sound mesh or a std::runtime_error naming the file; a
// mesh read is written in both forms and read back with its positions, triangles and texture coordinates
// unchanged and unit normals and tangents.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/assets/GltfMesh.h"
#include "engine/assets/GltfWriter.h"
#include "fuzz/MeshChecks.h"

namespace {
// External buffers are looked up beside the file: an empty folder of our own.
const kb::fuzz::ScratchFolder& folder() {
    static const kb::fuzz::ScratchFolder f;  // removed at exit
    return f;
}

kb::MeshPtr readBack(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& name) {
    try {
        return kb::parseGltf(bytes, name);
    } catch (const std::runtime_error& e) {
        kb::fuzz::broken(std::string("a written mesh does not read back: ") + e.what());
    }
    return nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kb::fuzz::quietLog();
    (void)folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = folder().path() / "fuzz.gltf";
    kb::MeshPtr mesh;
    try {
        mesh = kb::parseGltf(std::span<const std::uint8_t>(data, size), file);
    } catch (const std::runtime_error& e) {
        kb::fuzz::check(std::string_view(e.what()).starts_with(file.string() + ": "),
                        std::string("the error does not name the file: ") + e.what());
        return 0;
    }
    kb::fuzz::check(mesh != nullptr, "no mesh and no error");
    kb::fuzz::checkMesh(*mesh);
    if (mesh->triangleCount() == 0) return 0;  // nothing a glTF file can hold

    // The writer keeps positions, triangles and texture coordinates as they are and repairs what no viewer may
    // receive (normals of zero length, tangents without a handedness), so those two channels are compared
    // after a second round trip: what was written once reads back and writes again unchanged.
    for (bool binary : {false, true}) {
        const std::filesystem::path name = folder().path() / (binary ? "again.glb" : "again.gltf");
        const kb::MeshPtr again = readBack(kb::encodeGltf(*mesh, binary), name);
        kb::fuzz::check(again->triangles() == mesh->triangles(), "triangles changed in the round trip");
        kb::fuzz::checkSameChannel(mesh->vertices(), again->vertices(), 0.0f, "vertex");
        kb::fuzz::checkSameChannel(mesh->uv(), again->uv(), 1e-6f, "uv");
        kb::fuzz::checkWrittenFrames(*again);
        const kb::MeshPtr twice = readBack(kb::encodeGltf(*again, binary), name);
        kb::fuzz::checkSameChannel(again->normals(), twice->normals(), 1e-6f, "normal");
        kb::fuzz::checkSameChannel(again->tangents(), twice->tangents(), 1e-6f, "tangent");
    }
    return 0;
}
