#pragma once
// The editor's commands on nodes (keys, drags and the panel): each changes the scene, commits one step of the
// session's history and says what it did in the status line.
#include <string_view>

#include "editor/EditSession.h"
#include "editor/NodeHandles.h"
#include "engine/editor/FieldEditing.h"
#include "engine/editor/Snapping.h"
#include "platform/Math.h"
#include "platform/Value.h"

namespace kb::editor {

// A node after the selected one (SplineOperations.h); the new node is selected.
SplineNode* addNode(EditSession& session);
// Removes the selected node.
bool removeSelected(EditSession& session);
// Moves a node (a drag's frames and the panel's number merge into one step per node).
void moveNode(EditSession& session, SplineNode& node, const Vector3& worldPosition);
// An inspector edit (editField in FieldEditing.h); false with the reason in the status when it is refused.
bool editField(EditSession& session, Component& c, std::string_view field, const ValuePath& path, const Value& leaf);
// Every selected node takes the handle type (setHandleType in NodeHandles.h); false when none changed.
bool setSelectedHandleType(EditSession& session, SplineNode::SplineTangentGuidesMode type);
// A handle of the selected node moved towards a world point (dragHandle in NodeHandles.h).
bool dragSelectedHandle(EditSession& session, HandleKind kind, const Vector3& worldPoint, bool mirrored);

// A node position after grid and surface snapping; the surface below leaves out the spline of `moving`.
Vector3 snapped(World& world, const SnapSettings& snap, const Vector3& p, const SplineNode* moving);

}  // namespace kb::editor
