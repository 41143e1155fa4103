#pragma once
// A mesh's vertex data in glTF's frame, as the writer stores it (GltfWriter.h): x mirrored, v flipped,
// triangles reversed, unit normals, and tangents only with normals and uv (the mesh's own when valid, else
// derived).
#include <vector>

#include "platform/Math.h"
#include "platform/Mesh.h"

namespace kb {

struct GltfVertices {
    std::vector<Vector3> positions, normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
};

GltfVertices gltfVertices(const Mesh& mesh);

}  // namespace kb
