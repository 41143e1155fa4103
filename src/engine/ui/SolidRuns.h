#pragma once
// Untextured interface shapes on a cheaper texture. ImGui draws every shape (rects, rounded corners, their
// anti-aliased edges) with the font atlas bound, at its white texel, so a software rasteriser pays a filtered
// lookup in the atlas for each of those pixels; panels that cover the screen make that most of the interface's
// cost. Runs of triangles whose corners all lie on the white texel move, in order, onto commands that bind a
// texture of one white texel read without filtering: the same colours (white times the vertex colour) for less
// work. Short runs stay where they are, so that the split does not trade fill for draw calls.
#include <imgui.h>

namespace kb::engine {

struct SolidRunTextures {
    ImTextureID atlas = nullptr;  // the font atlas the shapes were drawn with
    ImVec2 whiteUv;               // its white texel
    ImTextureID white = nullptr;  // one white texel, nearest filtering
    float minimumArea = 4096.0f;  // square pixels a run must cover to be moved
};

// Splits the commands of `list` that bind the atlas; commands with callbacks or other textures stay as they are.
void moveSolidRuns(ImDrawList& list, const SolidRunTextures& t);
void moveSolidRuns(ImDrawData& data, const SolidRunTextures& t);

}  // namespace kb::engine
