#pragma once
// What `kerbstone export` writes of a scene: every mesh the game draws (engine/editor/MeshExport.h) and the
// game's own objects, with their meaning as node extras ({"kind": road|coin|obstacle|checkpoint|spawn|finish|
// prop|terrain, "spline": name, "group": index}), unique node names (a repeat becomes "Name.001"), the
// objects that only collide or trigger, their colliders as child nodes "<name>-col", each spline's control
// points and sampled centreline, the sun (and the ambient light, fog and sky as scene extras) and the main
// camera. docs/exports.md has the schema.
#include "engine/assets/MeshScene.h"
#include "platform/World.h"

namespace kb::app {

struct TrackExportOptions {
    bool colliders = true;  // "-col" child nodes for every collider
    bool curves = true;     // each spline's control points (extras) and centreline (LINE_STRIP)
};

// The scene as it stands (take it after its first frame: roads lofted, start and finish placed).
MeshScene trackScene(World& world, const TrackExportOptions& options);

}  // namespace kb::app
