#include "engine/assets/MeshFiles.h"

#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/assets/GltfMesh.h"
#include "engine/assets/GltfWriter.h"
#include "engine/assets/ObjMesh.h"
#include "engine/assets/ObjWriter.h"
#include "engine/core/AtomicFile.h"

namespace kb {
namespace {

enum class Format { Obj, Gltf, Glb };

Format formatOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".obj") return Format::Obj;
    if (ext == ".gltf") return Format::Gltf;
    if (ext == ".glb") return Format::Glb;
    throw std::runtime_error(path.string() + ": unknown mesh file type '" + path.extension().string() +
                             "'; expected .obj, .gltf or .glb");
}

}  // namespace

MeshPtr loadMesh(const std::filesystem::path& path, const std::filesystem::path& root) {
    const Format format = formatOf(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw std::runtime_error(path.string() + ": no such mesh file");
    }
    // OBJ materials are not read, so an OBJ file opens no other file.
    return format == Format::Obj ? loadObj(path) : loadGltf(path, root);
}

void saveMesh(const Mesh& mesh, const std::filesystem::path& path) {
    const Format format = formatOf(path);
    std::string bytes;
    try {
        if (format == Format::Obj) {
            std::ostringstream out;
            writeObj(mesh, out);
            bytes = std::move(out).str();
        } else {
            const auto encoded = encodeGltf(mesh, format == Format::Glb);
            bytes.assign(encoded.begin(), encoded.end());
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
    writeFileAtomically(path, std::string_view(bytes.data(), bytes.size()));
}

}  // namespace kb
