#pragma once
// The editor's commands on whole splines (each is one step of the session's history and says what it did in
// the status line): splitting a segment where the pointer is over its curve, closing and opening the selected
// spline, deleting it.
#include "editor/EditSession.h"
#include "platform/Math.h"
#include "platform/render/Camera.h"

namespace kb::editor {

// Inserts a node where the curve of a spline (the selected one first) passes within a few pixels of the
// screen point as `camera` shows it; the new node is selected. False when no curve is there.
bool splitSegmentAt(EditSession& session, const Camera& camera, Vector2 screenPoint);
// Closes (a last node is added on the first) or opens the spline of the selected node.
bool setSelectedLoop(EditSession& session, bool loop);
// Destroys the spline of the selected node with its nodes.
bool deleteSelectedSpline(EditSession& session);

}  // namespace kb::editor
