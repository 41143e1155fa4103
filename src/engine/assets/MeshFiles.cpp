/*
 * Loads and saves mesh files, choosing the reader or writer by extension. Loading reads the whole
 * file first and hands the bytes to the OBJ or glTF parser. Saving encodes everything in memory
 * before the first write, so a mesh or scene that the encoder rejects leaves the disk untouched.
 * Encoder exceptions are rethrown as std::runtime_error with the path in front, while errors from
 * the write itself pass through unchanged.
 */
#include "engine/assets/MeshFiles.h"

#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/assets/GltfMesh.h"
#include "engine/assets/GltfWriter.h"
#include "engine/assets/ObjMesh.h"
#include "engine/assets/ObjWriter.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/InputFile.h"

namespace kb {
namespace {

enum class Format { Obj, Gltf, Glb };

// Works on the extension alone: "Car.GLB" gives ".glb" and so Format::Glb. Callers run it first,
// so an unknown extension fails before any reading or encoding.
Format formatOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".obj") return Format::Obj;
    if (ext == ".gltf") return Format::Gltf;
    if (ext == ".glb") return Format::Glb;
    throw std::runtime_error(path.string() + ": unknown mesh file type '" + path.extension().string() +
                             "'; expected .obj, .gltf or .glb");
}

// A view without a copy: `bytes` must outlive it and stay unchanged.
std::string_view textOf(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

MeshPtr loadMesh(const std::filesystem::path& path, const std::filesystem::path& root) {
    const Format format = formatOf(path);
    std::string bytes;
    try {
        // With no root given, the mesh file's own folder is the one passed on.
        bytes = readInputFile(path, InputKind::Mesh, root.empty() ? path.parent_path() : root);
    } catch (const InputFileError& e) {
        if (e.missing()) throw std::runtime_error(path.string() + ": no such mesh file");
        throw std::runtime_error(e.what());
    }
    // OBJ materials are not read, so an OBJ file opens no other file.
    if (format == Format::Obj) return parseObj(bytes, path.string());
    return parseGltf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, path, root);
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

std::vector<std::filesystem::path> saveMeshScene(const MeshScene& scene, const std::filesystem::path& path,
                                                 const MeshExportOptions& options, MeshFileCounts* counts) {
    const Format format = formatOf(path);
    // Thrown outside the try below, so it reaches the caller as std::invalid_argument and not as
    // std::runtime_error.
    if (format == Format::Obj && options.quantize)
        throw std::invalid_argument(path.string() + ": an OBJ file holds no quantised data; --quantize is for glTF");
    const std::string stem = path.stem().string();
    std::vector<std::uint8_t> main;
    std::vector<MeshSideFile> side;
    MeshFileCounts held;
    try {
        if (format == Format::Obj) {
            ObjFiles files = encodeObj(scene, stem);
            main.assign(files.obj.begin(), files.obj.end());
            // For "out/car.obj" the stem is "car", so this file is "car.mtl"; it goes ahead of the
            // textures in the list.
            side.push_back({stem + ".mtl", {files.mtl.begin(), files.mtl.end()}});
            for (auto& f : files.sideFiles) side.push_back(std::move(f));
            held = files.counts;
        } else {
            GltfFiles files = encodeGltf(scene, format == Format::Glb, stem, options);
            main = std::move(files.main);
            side = std::move(files.sideFiles);
            held = files.counts;
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
    // Index 0 is the main file, so side file i has its path at written[i + 1].
    std::vector<std::filesystem::path> written{path};
    for (const MeshSideFile& f : side) {
        // Only the last part of the name is used: "sub/a.png" lands as "a.png" beside the main
        // file.
        const std::filesystem::path file = path.parent_path() / std::filesystem::path(f.name).filename();
        std::error_code ec;
        // Every side path is tested before the first side file is written. The error_code form
        // does not throw, and a file that does not exist yet simply counts as no link.
        if (std::filesystem::is_symlink(file, ec))
            throw std::runtime_error(file.string() + ": is a symbolic link; the export writes only into its folder");
        written.push_back(file);
    }
    // The side files first, so that a file naming them never exists without them.
    for (std::size_t i = 0; i < side.size(); ++i) writeFileAtomically(written[i + 1], textOf(side[i].bytes));
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec))
        throw std::runtime_error(path.string() + ": is a symbolic link; the export writes only into its folder");
    writeFileAtomically(path, textOf(main));
    // Reached only when all writes succeeded; after an exception `counts` keeps its old content.
    if (counts) *counts = held;
    return written;
}

}  // namespace kb
