#pragma once
// Mesh files by extension: .obj (ObjMesh.h), .gltf and .glb (GltfMesh.h); the extension's case does not
// matter.
//
// Errors throw std::runtime_error naming the file: a missing file, an unknown extension, a malformed file
// (with the line or accessor), a file that holds no triangle, a mesh the format cannot hold, a file named from
// inside the mesh file that lies outside its asset folder.
#include <filesystem>
#include <vector>

#include "engine/assets/MeshScene.h"
#include "platform/Mesh.h"

namespace kb {

// Files the mesh file names (glTF buffers and images) must lie inside `root`, the asset folder; empty: the
// mesh file's own folder.
MeshPtr loadMesh(const std::filesystem::path& path, const std::filesystem::path& root = {});

// Writes the whole file to a temporary file in the same folder and renames it over `path`, so readers see the
// old file or the new one, never a part; a failed save leaves the old file as it was. The folder must exist.
// .gltf files embed their buffer, so a save is always one file.
void saveMesh(const Mesh& mesh, const std::filesystem::path& path);

// Writes a scene with its materials (GltfWriter.h, ObjWriter.h): the file at `path` and, for .gltf and .obj,
// the textures (and the .obj's .mtl, an external .gltf's .bin) beside it, each replaced whole as above. Every
// file lands in the folder of `path`; one there that is a symbolic link is refused rather than followed.
// `options` apply to glTF; an .obj refuses `quantize` (std::invalid_argument) and always has its files beside
// it. Returns the files written, `path` first; `counts`, when given, receives what the file holds.
std::vector<std::filesystem::path> saveMeshScene(const MeshScene& scene, const std::filesystem::path& path,
                                                 const MeshExportOptions& options = {},
                                                 MeshFileCounts* counts = nullptr);

}  // namespace kb
