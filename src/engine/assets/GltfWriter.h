#pragma once
// Writing glTF 2.0, with the axis, winding and texture-v conversions described in GltfMesh.h.
//
// A scene becomes one node per MeshScene node (name, local transform, extras kept; rotation unit length), one
// glTF mesh per pair of engine mesh and material (and one LINE_STRIP mesh per polyline), a metallic-roughness
// material per scene material that a node draws with (base colour factor: the engine's display colour taken to
// linear; base colour texture; metallic, roughness, emission and doubleSided as the material has them;
// KHR_materials_unlit for unlit surfaces, blending for a colour alpha below 1), KHR_lights_punctual for
// lights, perspective cameras. Vertex data is written as a strict reader expects it: unit normals (repaired
// where the mesh has zero ones), tangents only with normals and uv (the mesh's own when valid, else derived:
// VertexFrames.h), min and max on every accessor, 16-bit indices; bytes already written are shared, never
// written twice (GltfBuffer.h). With `quantize`, channels that read back within 1e-4 as 16-bit integers are
// written so (KHR_mesh_quantization); integer positions are restored by the drawing node's scale and
// translation, so only meshes drawn by nodes without children take them. The buffer is embedded (base64 in .gltf, the
// BIN chunk in .glb) or, with `external`, a .bin beside a .gltf; images are embedded in a .glb unless `external`, and
// are files beside a .gltf. Only what a node uses is written.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/ExportTextures.h"
#include "engine/assets/MeshScene.h"
#include "platform/Mesh.h"

namespace kb {

struct GltfFiles {
    std::vector<std::uint8_t> main;       // the .glb or .gltf itself
    std::vector<MeshSideFile> sideFiles;  // images and .bin written beside it
    MeshFileCounts counts;
};

// `sideFileStem` starts the names of side files (the file's own stem, so that exports sharing a folder keep
// their images apart). Throws std::invalid_argument for a scene with no triangle to draw or a mesh holding a
// non-finite value, std::length_error for a .glb past the 4 GiB its 32-bit lengths can count. A texture that
// cannot be read (missing, not PNG or JPEG) is left out with a warning, as the game draws such a surface
// untextured.
GltfFiles encodeGltf(const MeshScene& scene, bool binary, const std::string& sideFileStem,
                     const MeshExportOptions& options = {});

// One mesh with no material: the whole file's bytes. Throws std::invalid_argument for a mesh without triangles
// or with a non-finite value.
std::vector<std::uint8_t> encodeGltf(const Mesh& mesh, bool binary);

// The total length of a .glb holding a JSON chunk and a BIN chunk of these (padded) sizes; throws
// std::length_error naming the sizes when it does not fit the header's 32-bit length.
std::uint32_t glbLength(std::size_t jsonBytes, std::size_t binBytes);

}  // namespace kb
