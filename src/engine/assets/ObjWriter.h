#pragma once
// Writing Wavefront OBJ meshes, with the axis and winding conversions described in ObjMesh.h.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/assets/ExportTextures.h"
#include "engine/assets/MeshScene.h"
#include "platform/Mesh.h"

namespace kb {

// Writes every vertex with its uv and normal when the mesh has them, then the faces with the combined index.
// Numbers are written in their shortest exact form, so reading back gives the same floats. A mesh holding a
// non-finite value throws std::invalid_argument before anything is written.
void writeObj(const Mesh& mesh, std::ostream& out);

struct ObjFiles {
    std::string obj, mtl;
    std::vector<MeshSideFile> sideFiles;  // the textures the .mtl names
    MeshFileCounts counts;
};

// A scene as one OBJ object ("o") per node that draws a mesh, in world space (OBJ has no transforms), unit
// normals, faces under "usemtl" of the node's material, a polyline as an "l" element, and the matching MTL
// text: Kd and d from the colour (as the screen shows it), map_Kd naming the texture's side file with the
// colour multiplied in (Kd then white: readers use the texture in place of Kd), illum 1. The .obj names
// "<stem>.mtl" and the side files start with "<stem>_". Material names have their spaces replaced, as OBJ
// readers split on them. Throws std::invalid_argument for a scene with no triangle or a non-finite value.
ObjFiles encodeObj(const MeshScene& scene, const std::string& stem);

}  // namespace kb
