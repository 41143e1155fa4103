#pragma once
// The triangles of polylines and 3D texts, built on the CPU each frame: a line is a ribbon facing the camera,
// with width and colour along its length (times its material's colour); a text is quads of the interface
// font's largest baked face, scaled to its characterSize, with texture coordinates in the font atlas.
#include <vector>

#include "engine/render/GlVertex.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/TextMesh.h"

namespace kb::render {

void appendLine(std::vector<Vertex>& out, const LineRenderer& line, const Vector3& cameraPosition);
void appendText(std::vector<Vertex>& out, const TextMesh& text);

}  // namespace kb::render
