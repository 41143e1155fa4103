// glTF bytes (text or binary): any bytes either give a sound mesh or a std::runtime_error naming the file; a
// mesh read is written in both forms and read back with its positions, triangles and texture coordinates
// unchanged and unit normals and tangents. The file lies in an asset folder of its own; files outside it
// (beside the folder, and in the working folder) hold a triangle whose first x is drawn at random when the
// run starts, so no input can carry it: a mesh holding it read a file outside its folder. Inputs may expand
// themselves (FuzzSupport.h), so nesting and lists far past the input length are tried too.
// The same bytes are then read as the images a glTF's materials name (any format the texture reader takes):
// an image of at most the side limit, whole, or no image with the reason; a header claiming more pixels is
// refused before anything is decoded.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/assets/GltfMesh.h"
#include "engine/assets/GltfWriter.h"
#include "engine/render/Image.h"
#include "fuzz/MeshChecks.h"

namespace {

// The x of the outside files' first corner (the reader mirrors x).
float outside() {
    static const float x = 1000.0f + static_cast<float>(std::random_device()() % 1000000) / 16.0f;
    return x;
}

std::string triangleAt(float x) {
    const float p[9] = {x, 0, 0, 1, 0, 0, 0, 1, 0};
    return std::string(reinterpret_cast<const char*>(p), sizeof p);
}

// FOLDER/assets holds the file and inside.bin; FOLDER/secret.bin and FOLDER/work/work.bin lie outside it,
// and FOLDER/work is the working folder while a file is read.
const kb::fuzz::ScratchFolder& folder() {
    static const kb::fuzz::ScratchFolder f;  // removed at exit
    return f;
}

std::filesystem::path assets() { return folder().path() / "assets"; }

// In the working folder of the outside files only while reading: libFuzzer writes its corpus by relative
// paths.
struct InWorkFolder {
    int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    InWorkFolder() {
        if (back < 0 || chdir((folder().path() / "work").c_str()) != 0) kb::fuzz::broken("cannot change folders");
    }
    ~InWorkFolder() {
        if (fchdir(back) != 0) kb::fuzz::broken("cannot change folders back");
        ::close(back);
    }
    InWorkFolder(const InWorkFolder&) = delete;
    InWorkFolder& operator=(const InWorkFolder&) = delete;
};

void checkAsImage(const std::string& input) {
    const std::filesystem::path file = assets() / "fuzz-texture.png";
    folder().write("assets/fuzz-texture.png", input);
    std::string why;
    const std::optional<kb::render::Image> image = kb::render::readImage(file, &why, assets());
    if (!image) {
        kb::fuzz::check(!why.empty(), "no image and no reason");
        return;
    }
    kb::fuzz::check(image->width > 0 && image->height > 0 && image->width <= kb::render::kMaxImageSide &&
                        image->height <= kb::render::kMaxImageSide,
                    "an image beyond the side limit was decoded");
    kb::fuzz::check(image->rgba.size() == std::size_t(image->width) * std::size_t(image->height) * 4,
                    "an image's pixels do not fill it");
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
    folder().write("assets/inside.bin", triangleAt(1.0f));
    folder().write("secret.bin", triangleAt(outside()));
    folder().write("work/work.bin", triangleAt(outside()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = kb::fuzz::expanded(data, size);
    checkAsImage(input);
    const std::filesystem::path file = assets() / "fuzz.gltf";
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    kb::MeshPtr mesh;
    try {
        const InWorkFolder work;
        mesh = kb::parseGltf(bytes, file, assets());
    } catch (const std::runtime_error& e) {
        kb::fuzz::check(std::string_view(e.what()).starts_with(file.string() + ": "),
                        std::string("the error does not name the file: ") + e.what());
        return 0;
    }
    kb::fuzz::check(mesh != nullptr, "no mesh and no error");
    kb::fuzz::checkMesh(*mesh);
    for (const kb::Vector3& v : mesh->vertices())
        kb::fuzz::check(v.x != -outside(), "the mesh holds data of a file outside its asset folder");
    kb::fuzz::check(mesh->triangleCount() > 0, "a mesh without triangles was read");

    // The writer keeps positions, triangles and texture coordinates as they are and repairs what no viewer may
    // receive (normals of zero length, tangents without a handedness), so those two channels are compared
    // after a second round trip: what was written once reads back and writes again unchanged.
    for (bool binary : {false, true}) {
        const std::filesystem::path name = assets() / (binary ? "again.glb" : "again.gltf");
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
