#pragma once
// Writing glTF 2.0, with the axis, winding and texture-v conversions described in GltfMesh.h.
//
// A scene becomes one node per MeshScene node (name and local transform kept; rotation unit length), one
// glTF mesh per pair of engine mesh and material, and a metallic-roughness material per scene material that a
// node draws with: base colour factor (the engine's display colour taken to linear), base colour texture,
// metallic 0, KHR_materials_unlit for unlit surfaces, blending for a colour alpha below 1. Vertex data is
// written as a strict reader expects it: unit normals (repaired where the mesh has zero ones), tangents only
// with normals and uv (the mesh's own when valid, else derived: VertexFrames.h), min and max on every
// accessor, 16-bit indices. The buffer is embedded (base64 in .gltf, the BIN chunk in .glb); images are
// embedded in a .glb and returned as files to write beside a .gltf. Only what a node uses is written.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/ExportTextures.h"
#include "engine/assets/MeshScene.h"
#include "platform/Mesh.h"

namespace kb {

struct GltfFiles {
    std::vector<std::uint8_t> main;       // the .glb or .gltf itself
    std::vector<MeshSideFile> sideFiles;  // images of a .gltf; empty for a .glb
};

// `sideFileStem` starts the names of side files (the .gltf's own stem, so that exports sharing a folder keep
// their images apart). Throws std::invalid_argument for a scene with no triangle to draw or a mesh holding a
// non-finite value. A texture that cannot be read (missing, not PNG or JPEG) is left out with a warning, as
// the game draws such a surface untextured.
GltfFiles encodeGltf(const MeshScene& scene, bool binary, const std::string& sideFileStem);

// One mesh with no material: the whole file's bytes. Throws std::invalid_argument for a mesh without triangles
// or with a non-finite value.
std::vector<std::uint8_t> encodeGltf(const Mesh& mesh, bool binary);

}  // namespace kb
