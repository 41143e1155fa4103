// OBJ text: any bytes either give a sound mesh with triangles or a std::runtime_error "fuzz.obj:..."; a mesh
// read is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/assets/ObjMesh.h"
#include "engine/assets/ObjWriter.h"
#include "fuzz/MeshChecks.h"

// Sets the OBJ reader and writer against each other: the bytes are expanded, parsed and checked as
// a mesh, then that mesh is written to a string and parsed again. An input the reader refuses ends
// the run at once, so the comparison sees accepted meshes only.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kb::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = kb::fuzz::expanded(data, size);  // files far longer than the input, too
    const std::string_view text(input);
    kb::MeshPtr mesh;
    try {
        mesh = kb::parseObj(text, "fuzz.obj");
    } catch (const std::runtime_error& e) {
        // Only std::runtime_error counts as a refusal. An exception of another type is not caught
        // here and ends the run as a crash.
        kb::fuzz::check(std::string_view(e.what()).starts_with("fuzz.obj:"),
                        std::string("the error does not name the file: ") + e.what());
        return 0;
    }
    kb::fuzz::check(mesh != nullptr, "no mesh and no error");
    kb::fuzz::checkMesh(*mesh);
    kb::fuzz::check(mesh->triangleCount() > 0, "a mesh without triangles was read");

    std::ostringstream out;
    kb::writeObj(*mesh, out);
    kb::MeshPtr again;
    try {
        again = kb::parseObj(out.str(), "again.obj");
    } catch (const std::runtime_error& e) {
        kb::fuzz::broken(std::string("a written mesh does not read back: ") + e.what());
    }
    kb::fuzz::check(again->triangles() == mesh->triangles(), "triangles changed in the round trip");
    // A tolerance of 0 means the text must carry enough digits for each float to come back as the
    // same value.
    kb::fuzz::checkSameChannel(mesh->vertices(), again->vertices(), 0.0f, "vertex");
    kb::fuzz::checkSameChannel(mesh->uv(), again->uv(), 0.0f, "uv");
    kb::fuzz::checkSameChannel(mesh->normals(), again->normals(), 0.0f, "normal");
    return 0;
}
