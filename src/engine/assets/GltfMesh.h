#pragma once
// glTF 2.0 meshes (.gltf with embedded or external buffers, and binary .glb).
//
// glTF is right-handed with counter-clockwise front faces and texture v pointing down; the engine is
// left-handed with clockwise front faces and v up. Reading and writing convert: x of positions, normals and
// tangents is negated, tangent w is negated (the mirror flips the tangent frame), v becomes 1 - v and each
// triangle is reversed. A mesh written and read back is unchanged, but for v within float rounding (1 - v).
//
// Reading takes the first mesh of the file, ignoring node transforms: every TRIANGLES primitive (others are
// skipped with a warning) with POSITION and, when present, NORMAL, TANGENT and TEXCOORD_0 (float or
// normalised integer, as KHR_mesh_quantization stores them), and indices of any component type (or none).
// Several primitives merge into one mesh; a channel that only some primitives have is filled with zeros for
// the others. Errors throw std::runtime_error
// naming the file and the accessor, primitive or index at fault.
//
// Writing is in GltfWriter.h.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/Mesh.h"

namespace kb {

// Binary or text is told from the content (the "glTF" magic), not from the extension. External buffers and
// images must lie inside `root`, the asset folder (empty: the file's own folder); see GltfInput.h. A mesh
// without triangles is an error.
MeshPtr loadGltf(const std::filesystem::path& path, const std::filesystem::path& root = {});
// The same from the file's bytes; `path` names the file in errors, and external buffers are read beside it.
MeshPtr parseGltf(std::span<const std::uint8_t> bytes, const std::filesystem::path& path,
                  const std::filesystem::path& root = {});

}  // namespace kb
