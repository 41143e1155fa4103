#pragma once
// Editing commands on whole splines, through the editor (each is one step of its history and says what it did
// in the editor's status): splitting a segment where the pointer is over its curve, closing and opening the
// selected spline, deleting it.
#include "platform/Math.h"

namespace kb::editor {

class Editor;

// Inserts a node where the curve of a spline (the selected one first) passes within a few pixels of the
// screen point; the new node is selected. False when no curve is there.
bool splitSegmentAt(Editor& editor, Vector2 screenPoint);
// Closes (a last node is added on the first) or opens the spline of the selected node.
bool setSelectedLoop(Editor& editor, bool loop);
// Destroys the spline of the selected node with its nodes.
bool deleteSelectedSpline(Editor& editor);

}  // namespace kb::editor
