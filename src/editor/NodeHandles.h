#pragma once
// A node's handles as the editor draws and drags them: its two tangent points, its roll and its width. They use the
// toolkit's own tangent rule (SplineNode::TangentPerCoefficient), so a dragged handle lands exactly where the
// node will put it.
#include <optional>

#include "platform/Math.h"
#include "spline/SplineNode.h"

namespace kb::editor {

// The handles of a node, in world space.
struct NodeHandles {
    Vector3 node;
    Vector3 left, right;    // the tangent points
    bool leftFree = false;  // the tangent point follows a coefficient, so a drag can change it
    bool rightFree = false;
    bool manual = false;       // the node's own coefficients (else the spline's shared one)
    bool ownTangents = false;  // Aligned or Free: the tangent points go anywhere, not along a fixed line
    Vector3 axis{0, 0, 1};     // the curve's direction through the node
    Vector3 roll;              // the end of the roll handle (the rolled up direction)
    float rollDegrees = 0.0f;  // the node's extra roll
    float size = 0.5f;         // the node's guide radius
    Vector3 width;             // the end of the width handle, beside the node across the road
    float widthScale = 1.0f;   // the node's LoftWidthScale
};

enum class HandleKind { Left, Right, Roll, Width };

// The width handle's reach at scale 1, in units of the node's guide radius.
constexpr float kWidthHandleReach = 4.0f;

// None for a node without a spline.
std::optional<NodeHandles> handlesOf(SplineNode& node);

// Moves a handle towards a world point: a tangent point along its fixed direction (its coefficient; an
// automatic node turns manual, keeping the shape, and `mirrored` gives the other side the same length), or, for a
// node with its own tangents, to the point itself (Aligned: the other side turns opposite, keeping its length),
// the roll about the curve's direction, the width scale by the handle's distance across the road (kept within
// the node's limits). False when the handle cannot move (an end of an open spline following its end mode).
bool dragHandle(SplineNode& node, HandleKind kind, const Vector3& worldPoint, bool mirrored);

// Gives a node another handle type; a node taking its own tangents (Aligned, Free) starts from the tangent points
// it has, and one going to Manual keeps the lengths it has along its neighbours' line, so the road keeps its
// course until a handle is dragged. False when the node has that type already.
bool setHandleType(SplineNode& node, SplineNode::SplineTangentGuidesMode type);
const char* handleTypeName(SplineNode::SplineTangentGuidesMode type);

}  // namespace kb::editor
