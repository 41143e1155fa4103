#pragma once
// The editing operations on a spline's nodes, as the editor's commands use them: each leaves the spline to
// rebuild on its next frame. Nothing here records history or reports to the designer (SplineCommands.h does).
#include <string>
#include <vector>

#include "engine/editor/NodePicking.h"
#include "platform/Math.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"
#include "spline/SplineNode.h"

namespace kb::editor {

// Every node that draws a guide sphere (active, on a spline; not the closing node of a loop), scene order.
std::vector<NodeGuide> nodeGuides(World& world);

// The nodes a spline lists, in order, leaving out entries whose object is gone.
std::vector<SplineNode*> nodesOf(const SplineFormer& spline);

// A new node after `node`: halfway along the segment to the next node, or one segment on past the end of an
// open spline. None when `node` is not in its spline's list.
SplineNode* addNodeAfter(SplineNode& node);
// Removes the node and destroys its object, unless the spline would fall below the nodes it needs (two, a
// closed spline four): then false, with the reason in `why`.
bool removeNode(SplineNode& node, std::string& why);
// A node at a world point: appended, or inserted before node `before` (a list index) when that is >= 0.
SplineNode* placeNode(SplineFormer& spline, const Vector3& worldPoint, int before);
// Closing adds a last node on the first (a closed spline keeps them on one spot); opening removes it.
bool setLoop(SplineFormer& spline, bool loop, std::string& why);
// A node was moved or a field of a node or spline was edited: its spline rebuilds on its next frame.
void markChanged(Component& nodeOrSpline);

// A point of a spline's curve, for picking a segment.
struct CurvePoint {
    Vector3 position;
    int segment = 0;  // the list index of the node the segment starts at
    float t = 0.0f;   // along the segment, 0 at its start node, 1 at its end node
};
// Points along every segment, `perSegment` + 1 of them each, from the segment's start to its end, in world
// space.
std::vector<CurvePoint> curvePoints(const SplineFormer& spline, int perSegment);
// The world point of segment `segment` (a list index) at `t`.
Vector3 curvePointAt(const SplineFormer& spline, int segment, float t);

}  // namespace kb::editor
