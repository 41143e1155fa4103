#pragma once
// Writing glTF 2.0 meshes, with the axis, winding and texture-v conversions described in GltfMesh.h.
//
// Writing makes one mesh with one primitive, the present channels, 16-bit indices and min/max on POSITION;
// the buffer is embedded (base64 in .gltf, the BIN chunk in .glb). A mesh without triangles cannot be
// written.
#include <cstdint>
#include <vector>

#include "platform/Mesh.h"

namespace kb {

// The whole file's bytes: a .glb when `binary`, else .gltf JSON. Throws std::invalid_argument for a mesh
// without triangles or with a non-finite value.
std::vector<std::uint8_t> encodeGltf(const Mesh& mesh, bool binary);

}  // namespace kb
