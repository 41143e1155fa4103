#pragma once
// Coarser triangle lists for what is drawn far away. On a software rasteriser a triangle that covers a pixel or
// two costs about as much as one that covers a block of sixteen, so distant rails, posts and kerbs cost far
// more than the few pixels they show. Vertex clustering: every vertex is snapped to a grid of `cell` (mesh
// units) and the first vertex met in each grid cell stands for all of that cell; triangles that collapse (two
// corners in one cell) or repeat one already kept are left out. Parts thinner than a cell vanish, surfaces larger
// than it keep their outline to within a cell. Drawn only where a cell shows smaller than a pixel.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace kb::render {

// The clustered version of `count` indices (a triangle list) into `positions`.
std::vector<std::uint16_t> clusteredTriangles(const std::vector<Vector3>& positions, const std::uint16_t* indices,
                                              std::size_t count, float cell);

// The distance beyond which a length of `worldCell` shows smaller than one pixel through a perspective camera
// of vertical field of view `fieldOfViewDegrees` on a viewport `viewportHeight` pixels high.
float subPixelDistance(float worldCell, float fieldOfViewDegrees, int viewportHeight);

}  // namespace kb::render
