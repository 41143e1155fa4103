#pragma once
// Wavefront OBJ meshes: v, vt, vn and f; everything else (o names aside) is skipped.
//
// OBJ files are right-handed with counter-clockwise front faces; the engine is left-handed with clockwise
// ones. Reading negates x of positions and normals and reverses each triangle; writing does the same back, so
// a mesh keeps its shape and facing in other tools and round-trips unchanged. Texture v is up in both.
//
// Faces of any size are fan-triangulated. Vertices are made per unique v/vt/vn triple; when every corner uses
// the same number for all its references (as ObjWriter.h writes them) the vertices keep the file's order, unused
// ones included. OBJ holds no tangents: a loaded mesh has none, and writing drops them.
//
// Errors throw std::runtime_error "FILE:LINE: what was expected"; more than Mesh::MaxVertices vertices is an
// error too, and so is a file without a face ("FILE: no faces ..."). Nothing is returned from a failed read.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/Mesh.h"

namespace kb {

// `fileName` names the source in errors; the mesh takes the first `o` name, else the file's stem.
MeshPtr parseObj(std::string_view text, const std::string& fileName);
MeshPtr loadObj(const std::filesystem::path& path);

}  // namespace kb
