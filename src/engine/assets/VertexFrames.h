#pragma once
// Normals and tangents as a mesh file must hold them: unit normals, and tangents with unit xyz at right
// angles to the normal and w = +1 or -1 (bitangent = cross(normal, tangent) * w, along increasing v). The
// in-engine meshes may carry less (lofting leaves tangent w at 0 and zero tangents where the source had none),
// so the writers repair or derive what they write. Triangles index `positions`; for a triangle (a, b, c),
// cross(b - a, c - a) points out of the surface, in whichever frame the arrays are given.
#include <vector>

#include "platform/Math.h"

namespace kb {

// `v` as it is when its length is 1 within float rounding (so that data written and read back is unchanged),
// else normalised; zero for a vector too short to have a direction.
Vector3 unitLength(const Vector3& v);

// One unit normal per vertex: each given normal normalised; one that is zero or not finite (or every one,
// when `normals` is empty) becomes the area-weighted mean of the normals of the triangles around the vertex,
// and (0, 1, 0) for a vertex that no triangle of some area touches.
std::vector<Vector3> unitNormals(const std::vector<Vector3>& positions, const std::vector<Vector3>& normals,
                                 const std::vector<int>& triangles);

// Whether `tangents` can be written as they stand: one per normal, finite, unit xyz within 1e-3, w = +1 or -1,
// and xyz not within a few degrees of the normal.
bool tangentsValid(const std::vector<Vector4>& tangents, const std::vector<Vector3>& normals);

// Tangents from positions, unit normals and uv: the uv gradient of every triangle, weighted at each corner by
// the corner's angle, summed per vertex, made orthogonal to the normal; w from the sign of the bitangent.
// A vertex without a usable gradient (no uv area around it) takes a unit vector at right angles to its
// normal and w = +1, so every tangent is valid.
std::vector<Vector4> computeTangents(const std::vector<Vector3>& positions, const std::vector<Vector3>& normals,
                                     const std::vector<Vector2>& uv, const std::vector<int>& triangles);

}  // namespace kb
