#pragma once
// The editor's commands on whole splines (each is one step of the session's history and says what it did in
// the status line): splitting a segment where the pointer is over its curve, closing and opening the selected
// spline, deleting it.
#include "editor/EditSession.h"
#include "platform/Math.h"
#include "platform/render/Camera.h"
#include "spline/SplineFormer.h"

namespace kb::editor {

// The spline whose curve passes within a few pixels of the screen point (the selected one first); none when no
// curve is there.
SplineFormer* splineUnder(EditSession& session, const Camera& camera, Vector2 screenPoint);
// Inserts a node where the curve of a spline (the selected one first) passes within a few pixels of the
// screen point as `camera` shows it; the new node is selected. False when no curve is there.
bool splitSegmentAt(EditSession& session, const Camera& camera, Vector2 screenPoint);
// Closes (a last node is added on the first) or opens the selected spline (or the selected node's).
bool setSelectedLoop(EditSession& session, bool loop);
// Destroys the selected spline (or the selected node's) with its nodes.
bool deleteSelectedSpline(EditSession& session);

}  // namespace kb::editor
