/*
 * Splits atlas draw commands by index range. runsOf sorts a command's triangles into runs, and
 * moveSolidRuns writes one command per run that differs from its source only in range and texture.
 * Vertices, indices and drawing order stay as they were, so overlapping shapes still blend the
 * same way.
 */
#include "engine/ui/SolidRuns.h"

#include <cmath>
#include <vector>

namespace kb::engine {
namespace {

struct Run {
    unsigned first = 0, count = 0;  // indices within the command
    bool solid = false;
    float area = 0;
};

// k counts within the command: IdxOffset places it in the list's indices, and VtxOffset is added
// to the index found there.
const ImDrawVert& corner(const ImDrawList& l, const ImDrawCmd& c, unsigned k) {
    return l.VtxBuffer[static_cast<int>(c.VtxOffset + l.IdxBuffer[static_cast<int>(c.IdxOffset + k)])];
}

// The command's triangles in runs of solid (all corners on the white texel) and textured ones, short solid runs
// joined to their neighbours.
std::vector<Run> runsOf(const ImDrawList& l, const ImDrawCmd& c, const SolidRunTextures& t) {
    std::vector<Run> runs;
    for (unsigned i = 0; i + 2 < c.ElemCount; i += 3) {
        const ImDrawVert &a = corner(l, c, i), &b = corner(l, c, i + 1), &d = corner(l, c, i + 2);
        const auto white = [&](const ImDrawVert& v) { return v.uv.x == t.whiteUv.x && v.uv.y == t.whiteUv.y; };
        const bool solid = white(a) && white(b) && white(d);
        // Half the cross product of two edges; the absolute value makes either winding count.
        const float area =
            0.5f * std::fabs((b.pos.x - a.pos.x) * (d.pos.y - a.pos.y) - (d.pos.x - a.pos.x) * (b.pos.y - a.pos.y));
        // A new run starts with no indices, as the triangle is added just below.
        if (runs.empty() || runs.back().solid != solid) runs.push_back({i, 0, solid, 0});
        runs.back().count += 3;
        runs.back().area += area;
    }
    std::vector<Run> joined;
    for (Run r : runs) {
        // Short runs change kind before the joining, so textured 30, short solid 12 and textured
        // 60 become one textured run of 102 indices.
        if (r.solid && r.area < t.minimumArea) r.solid = false;
        if (!joined.empty() && joined.back().solid == r.solid) {
            // The area is not added up here, because the threshold has already been applied and
            // nothing reads it later.
            joined.back().count += r.count;
        } else {
            joined.push_back(r);
        }
    }
    return joined;
}

}  // namespace

void moveSolidRuns(ImDrawList& list, const SolidRunTextures& t) {
    ImVector<ImDrawCmd> out;
    out.reserve(list.CmdBuffer.Size);
    for (const ImDrawCmd& c : list.CmdBuffer) {
        // A command of fewer than three indices would yield no run and vanish, so it is copied
        // too.
        if (c.UserCallback || c.TextureId != t.atlas || c.ElemCount < 3) {
            out.push_back(c);
            continue;
        }
        for (const Run& r : runsOf(list, c, t)) {
            ImDrawCmd part = c;
            part.IdxOffset = c.IdxOffset + r.first;
            part.ElemCount = r.count;
            part.TextureId = r.solid ? t.white : t.atlas;
            out.push_back(part);
        }
    }
    // Swapped in only at the end, since the loop reads the old buffer while it fills the new one.
    list.CmdBuffer.swap(out);
}

void moveSolidRuns(ImDrawData& data, const SolidRunTextures& t) {
    for (int i = 0; i < data.CmdListsCount; ++i) moveSolidRuns(*data.CmdLists[i], t);
}

}  // namespace kb::engine
