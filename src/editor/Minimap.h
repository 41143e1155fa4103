#pragma once
// The whole track from above for the panel's minimap: every road's centreline, the start, the finish and the
// level objects in the ground plan (x, z), with the view's pivot and heading, and the mapping between the plan
// and a square of pixels on the panel (north, +z, up), both ways, so a click on the map can move the view.
#include <vector>

#include "editor/LevelObjects.h"
#include "editor/Selection.h"
#include "platform/Math.h"
#include "platform/World.h"

namespace kb::editor {

struct MinimapMark {
    Vector2 at;  // in the plan
    LevelObjectKind kind = LevelObjectKind::Coin;
    bool selected = false;
};

struct Minimap {
    std::vector<std::vector<Vector2>> roads;  // centrelines in the plan
    std::vector<MinimapMark> marks;
    std::vector<Vector2> selectedNodes;
    Vector2 min, max;  // the plan shown: the track's bounds with a margin, square

    // A plan point on a square of `size` pixels whose top-left corner is `origin` (pixels grow right and down).
    Vector2 toPixels(Vector2 plan, Vector2 origin, float size) const;
    // The plan point under a pixel of that square.
    Vector2 toPlan(Vector2 pixel, Vector2 origin, float size) const;
};

// Of the world as it stands; an empty map (around the origin) without roads or objects.
Minimap minimapOf(World& world, const Selection& selection);

}  // namespace kb::editor
