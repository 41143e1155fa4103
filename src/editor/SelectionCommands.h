#pragma once
// The editor's commands on the whole selection (several nodes and level objects at once): picking what a box
// on the screen holds, moving everything selected by one offset (a drag of one of them), and deleting it all.
// Each change is one step of the session's history.
#include <vector>

#include "editor/EditSession.h"
#include "platform/Math.h"
#include "platform/math/Geometry.h"
#include "platform/render/Camera.h"

namespace kb::editor {

// The objects whose node sphere or level object ring centre `box` holds as `camera` shows them, scene order.
std::vector<GameObject*> objectsInBox(World& world, const Camera& camera, const Rect& box);
// The box spanned by two screen points.
Rect boxBetween(Vector2 a, Vector2 b);

// Moves every selected node and level object by `offset` (world space), one step per drag.
void moveSelectionBy(EditSession& session, const Vector3& offset);

// Deletes what is selected: nodes (each spline keeps the nodes it needs), placed level objects (never the start
// or the finish), and selected splines with their nodes. False, with the reason, when nothing could go.
bool deleteSelection(EditSession& session);

}  // namespace kb::editor
