#pragma once
// Procedural primitives with normals, uv and tangents, centred on the origin.
//
// Conventions shared by every primitive (left-handed, y up):
// - front faces are wound clockwise seen from outside: for a triangle (a, b, c), cross(b - a, c - a) points
//   along the outward normal (the same rule as Mesh);
// - texture coordinates run u to the right and v upwards as seen from outside, so images are not mirrored;
//   v = 0 at the bottom of the image;
// - tangents point along increasing u; w is the sign that makes cross(normal, tangent.xyz) * w point along
//   increasing v (it comes out as -1 for these unmirrored mappings).
// Sizes must be positive and finite and segment counts at least the stated minimum: std::invalid_argument
// otherwise. A request needing more than Mesh::MaxVertices vertices throws std::length_error.
#include "platform/Mesh.h"

namespace kb::primitives {

// 24 vertices, one quad of 4 per face so each face has its own normals and a full 0..1 uv square.
MeshPtr box(const Vector3& size = Vector3::one());

// Latitude-longitude sphere: `segments` (>= 3) slices around y and max(2, segments / 2) rings from pole to
// pole. The seam at u = 0/1 duplicates its vertices; each pole has one vertex per slice.
MeshPtr sphere(float radius = 0.5f, int segments = 24);

// Along y, from -height/2 to height/2: a side of `segments` (>= 3) quads and two flat caps.
MeshPtr cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);

// In the xz plane facing up: `subdivisions` (>= 1) quads along each side; u along +x, v along +z.
MeshPtr plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);

}  // namespace kb::primitives
