/*
 * Gathers roads, level objects and selected nodes as plan points and maps them to pixels and back.
 * minimapOf grows a bound around what it collects and widens it to a square; toPixels and toPlan
 * rely on that square, using one scale for both axes. The result is a snapshot, to be built again
 * after a change.
 */
#include "editor/Minimap.h"

#include <algorithm>

#include "editor/SplineOperations.h"
#include "platform/GameObject.h"

namespace kb::editor {
namespace {

Vector2 planOf(const Vector3& p) { return {p.x, p.z}; }

}  // namespace

Vector2 Minimap::toPixels(Vector2 plan, Vector2 origin, float size) const {
    // The width serves for both axes, and its floor avoids a division by zero. With a plan from 0
    // to 100 on 200 pixels, (25, 75) lands 50 right of and 50 below the origin, as y is flipped.
    const float span = std::max(max.x - min.x, 1e-3f);
    return {origin.x + (plan.x - min.x) / span * size, origin.y + (max.y - plan.y) / span * size};
}

Vector2 Minimap::toPlan(Vector2 pixel, Vector2 origin, float size) const {
    const float span = std::max(max.x - min.x, 1e-3f);
    const float k = size > 0.0f ? span / size : 0.0f;
    return {min.x + (pixel.x - origin.x) * k, max.y - (pixel.y - origin.y) * k};
}

Minimap minimapOf(World& world, const Selection& selection) {
    Minimap map;
    bool any = false;
    Vector2 lo, hi;
    auto grow = [&](Vector2 p) {
        lo = any ? Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y)) : p;
        hi = any ? Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y)) : p;
        any = true;
    };
    for (SplineFormer* s : world.findAll<SplineFormer>()) {
        if (!s->isActiveAndEnabled() || !s->LoftingGroups || s->LoftingGroups->empty()) continue;
        std::vector<Vector2> line;
        for (const CurvePoint& c : curvePoints(*s, 8)) {
            line.push_back(planOf(c.position));
            grow(line.back());
        }
        if (!line.empty()) map.roads.push_back(std::move(line));
    }
    for (const LevelObject& o : levelObjects(world)) {
        map.marks.push_back({planOf(o.object->transform().position()), o.kind, selection.contains(*o.object)});
        grow(map.marks.back().at);
    }
    // Selected nodes do not grow the bounds.
    for (SplineNode* n : selection.nodes()) map.selectedNodes.push_back(planOf(n->transform().position()));
    if (!any) lo = hi = Vector2(0, 0);
    // Square, with a margin, and never smaller than a few metres.
    const Vector2 centre = (lo + hi) * 0.5f;
    // Half the longer side plus a tenth of that half: 200 across gives 110 each way, and a single
    // point gives 5.5.
    const float half = std::max({hi.x - lo.x, hi.y - lo.y, 10.0f}) * 0.55f;
    map.min = centre - Vector2(half, half);
    map.max = centre + Vector2(half, half);
    return map;
}

}  // namespace kb::editor
