#pragma once
// Writing Wavefront OBJ meshes, with the axis and winding conversions described in ObjMesh.h.
#include <iosfwd>

#include "platform/Mesh.h"

namespace kb {

// Writes every vertex with its uv and normal when the mesh has them, then the faces with the combined index.
// Numbers are written in their shortest exact form, so reading back gives the same floats. A mesh holding a
// non-finite value throws std::invalid_argument before anything is written.
void writeObj(const Mesh& mesh, std::ostream& out);

}  // namespace kb
