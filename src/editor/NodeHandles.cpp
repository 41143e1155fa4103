/*
 * Turns a node's tangents, roll and width into world-space handle points, and a dragged point back
 * into the node's values. Drawing and dragging share the same direction helpers, so a handle is
 * measured along the line it is drawn on. Tangents are worked out in the spline's local space,
 * roll and width in world space. Nodes with their own tangents store offsets from the node, the
 * others a coefficient that scales TangentPerCoefficient. The helpers in the unnamed namespace use
 * the spline without a check, so the public functions test for it first.
 */
#include "editor/NodeHandles.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "spline/SplineFormer.h"

namespace kb::editor {
namespace {

// The curve's direction through a node, in world space: along its tangent points, or towards a neighbour.
Vector3 axisOf(SplineNode& n) {
    SplineFormer* sf = n.SplineFormer.get();
    Vector3 d = n.RightP() - n.LeftP();
    // The negated comparison also sends a NaN length to the neighbours, which a plain "less than"
    // would let through.
    if (!(d.sqrMagnitude() > 1e-10f)) {
        SplineNode* next = n.RightNeighbor();
        SplineNode* prev = n.LeftNeighbor();
        // Both differences point from the earlier node to the later one, so the axis keeps its
        // sense at the last node too.
        d = next ? next->LocalPosition() - n.LocalPosition()
                 : (prev ? n.LocalPosition() - prev->LocalPosition() : Vector3(0, 0, 1));
    }
    Vector3 w = sf->transform().transformDirection(d);
    return w.sqrMagnitude() > 1e-12f ? w.normalized() : Vector3(0, 0, 1);
}

// World up turned about the curve's direction by the roll (the way the road's cross-section turns).
Vector3 rolledUp(const Vector3& axis, float degrees) {
    // A curve running straight up leaves nothing of world up in the plane square to it. Forward
    // then takes over, as it can't lie along the same axis.
    Vector3 up = Vector3::projectOnPlane(Vector3::up(), axis);
    if (!(up.sqrMagnitude() > 1e-8f)) up = Vector3::projectOnPlane(Vector3::forward(), axis);
    return Quaternion::angleAxis(degrees, axis) * up.normalized();
}

// The angle is measured from the up direction at roll 0, not from the present roll, so each frame
// gives the whole roll and nothing adds up over a drag.
bool dragRoll(SplineNode& n, const Vector3& worldPoint) {
    const Vector3 axis = axisOf(n);
    const Vector3 up = rolledUp(axis, 0.0f);
    const Vector3 to = Vector3::projectOnPlane(worldPoint - n.transform().position(), axis);
    // A point on the axis itself has no direction around it, so the roll stays as it was.
    if (!(to.sqrMagnitude() > 1e-8f)) return false;
    const float degrees = Vector3::signedAngle(up, to, axis);
    if (!std::isfinite(degrees)) return false;
    // Kept to tenths of a degree: 12.34 becomes 12.3.
    return n.SetAdditionalLoftAngle(std::round(degrees * 10.0f) / 10.0f);
}

// Across the road at the node: square to the curve and to the rolled up direction.
Vector3 acrossOf(const Vector3& axis, float rollDegrees) {
    const Vector3 across = Vector3::cross(rolledUp(axis, rollDegrees), axis);
    return across.sqrMagnitude() > 1e-12f ? across.normalized() : Vector3::right();
}

// The inverse of the width point in handlesOf. With a NodeSize of 0.5 the reach is 2, so a point 3
// units across the road gives a scale of 1.5. Movement along the curve or up from it doesn't
// count.
bool dragWidth(SplineNode& n, const Vector3& worldPoint) {
    const Vector3 axis = axisOf(n);
    const float reach = n.SplineFormer->NodeSize() * kWidthHandleReach;
    const float along = Vector3::dot(worldPoint - n.transform().position(), acrossOf(axis, n.AdditionalLoftAngle));
    const float scale = std::round(along / reach * 100.0f) / 100.0f;
    // A NodeSize of zero makes the division infinite or NaN, and this stops it before it gets to
    // the node.
    if (!std::isfinite(scale)) return false;
    return n.SetLoftWidthScale(scale);
}

// The two offsets aligned: the other side opposite the dragged one, as long as it was (or as the dragged one).
void alignOther(SplineNode& n, bool right, bool mirrored) {
    // The dragged side is a copy, but the other side is a reference, so assigning to it changes
    // the node.
    const Vector3 dragged = right ? n.RightTangent : n.LeftTangent;
    Vector3& other = right ? n.LeftTangent : n.RightTangent;
    // An offset of no length has no direction to oppose, so the other side stays.
    if (!(dragged.sqrMagnitude() > 1e-12f)) return;
    const float length = mirrored ? dragged.magnitude() : other.magnitude();
    other = dragged.normalized() * -length;
}

bool dragOwnTangent(SplineNode& n, bool right, const Vector3& worldPoint, bool mirrored) {
    SplineFormer* sf = n.SplineFormer.get();
    const Vector3 offset = sf->ToLocalPoint(worldPoint) - n.LocalPosition();
    // Tested before anything is written, so a refused drag leaves both tangents alone.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z)) return false;
    (right ? n.RightTangent : n.LeftTangent) = offset;
    // Has to follow the assignment above, since alignOther reads the dragged offset from the node.
    if (n.TangentGuidesMode == SplineNode::SplineTangentGuidesMode::Aligned || mirrored) alignOther(n, right, mirrored);
    sf->InvalidateMesh();
    return true;
}

// At an end of an open spline only the side facing the neighbour shapes the road.
bool endSideFree(SplineNode& n, bool right) {
    SplineFormer* sf = n.SplineFormer.get();
    if (sf->Loop) return true;
    // The first node can move its right side and the last its left. A node with no neighbours
    // counts as first.
    const bool first = !n.LeftNeighbor(), last = !n.RightNeighbor();
    if (!first && !last) return true;
    return first ? right : !right;
}

}  // namespace

const char* handleTypeName(SplineNode::SplineTangentGuidesMode type) {
    switch (type) {
        case SplineNode::SplineTangentGuidesMode::Auto: return "Auto";
        case SplineNode::SplineTangentGuidesMode::Manual: return "Manual";
        case SplineNode::SplineTangentGuidesMode::Aligned: return "Aligned";
        case SplineNode::SplineTangentGuidesMode::Free: return "Free";
    }
    return "?";
}

bool setHandleType(SplineNode& n, SplineNode::SplineTangentGuidesMode type) {
    SplineFormer* sf = n.SplineFormer.get();
    if (!sf || n.TangentGuidesMode == type) return false;
    using Mode = SplineNode::SplineTangentGuidesMode;
    // The tangent points are read while the old type is still set, and TangentGuidesMode changes
    // only after that. Auto matches neither branch, so the node's own coefficients and tangents
    // are kept for later.
    if (type == Mode::Aligned || type == Mode::Free) {
        n.LeftTangent = n.LeftP() - n.LocalPosition();
        n.RightTangent = n.RightP() - n.LocalPosition();
    } else if (type == Mode::Manual) {
        // The lengths it has now, measured along its neighbours' line.
        for (const bool right : {false, true}) {
            const Vector3 unit = n.TangentPerCoefficient(right);
            const float u2 = unit.sqrMagnitude();
            const Vector3 has = (right ? n.RightP() : n.LeftP()) - n.LocalPosition();
            // Projects the present offset onto the direction of one coefficient. With a unit of
            // (2, 0, 0) and an offset of (3, 1, 0) this is 6 / 4 = 1.5, and the sideways part is
            // lost. An offset pointing backwards gives 0.
            const float k = u2 > 0.0f ? std::max(0.0f, Vector3::dot(has, unit) / u2) : 0.0f;
            (right ? n.RightPCoefficient : n.LeftPCoefficient) = std::isfinite(k) ? k : sf->Coefficient;
        }
    }
    n.TangentGuidesMode = type;
    sf->InvalidateMesh();
    return true;
}

std::optional<NodeHandles> handlesOf(SplineNode& n) {
    SplineFormer* sf = n.SplineFormer.get();
    if (!sf) return std::nullopt;
    const Transform& space = sf->transform();
    NodeHandles h;
    h.node = n.transform().position();
    h.left = space.transformPoint(n.LeftP());
    h.right = space.transformPoint(n.RightP());
    h.ownTangents = n.OwnTangents();
    // Where one coefficient moves the point by nothing, no drag could change it, so that side
    // isn't free.
    h.leftFree = h.ownTangents ? endSideFree(n, false) : n.TangentPerCoefficient(false) != Vector3::zero();
    h.rightFree = h.ownTangents ? endSideFree(n, true) : n.TangentPerCoefficient(true) != Vector3::zero();
    h.manual = n.TangentGuidesMode == SplineNode::SplineTangentGuidesMode::Manual;
    h.axis = axisOf(n);
    h.rollDegrees = n.AdditionalLoftAngle;
    h.size = sf->NodeSize();
    h.roll = h.node + rolledUp(h.axis, h.rollDegrees) * (h.size * 6.0f);
    h.widthScale = n.LoftWidthScale;
    // Node size 0.5 and scale 1.5 put this point 0.5 * 4 * 1.5 = 3 units from the node, which
    // dragWidth reads back as 1.5.
    h.width = h.node + acrossOf(h.axis, h.rollDegrees) * (h.size * kWidthHandleReach * h.widthScale);
    return h;
}

bool dragHandle(SplineNode& n, HandleKind kind, const Vector3& worldPoint, bool mirrored) {
    SplineFormer* sf = n.SplineFormer.get();
    if (!sf) return false;
    // Roll and width don't depend on the handle type, so they are dealt with before the tangent
    // rules.
    if (kind == HandleKind::Roll) return dragRoll(n, worldPoint);
    if (kind == HandleKind::Width) return dragWidth(n, worldPoint);
    const bool right = kind == HandleKind::Right;
    if (n.OwnTangents()) return endSideFree(n, right) && dragOwnTangent(n, right, worldPoint, mirrored);
    const Vector3 unit = n.TangentPerCoefficient(right);
    const float length = unit.magnitude();
    if (!(length > 0.0f)) return false;
    const Vector3 local = sf->ToLocalPoint(worldPoint) - n.LocalPosition();
    // The coefficient whose tangent point lies nearest the pointer on the fixed line. With a unit
    // 2 long and a pointer 5 along it, k is 10 / 4 = 2.5. Behind the node it stops at 0.
    const float k = std::max(0.0f, Vector3::dot(local, unit) / (length * length));
    if (!std::isfinite(k)) return false;
    // Reached only after the checks above, so a refused drag doesn't turn an automatic node
    // manual.
    if (n.TangentGuidesMode != SplineNode::SplineTangentGuidesMode::Manual) {
        // The node takes the shape it has now as its own, then the dragged side changes.
        n.TangentGuidesMode = SplineNode::SplineTangentGuidesMode::Manual;
        n.LeftPCoefficient = n.RightPCoefficient = sf->Coefficient;
    }
    (right ? n.RightPCoefficient : n.LeftPCoefficient) = k;
    if (mirrored) {
        // The other side as long as this one.
        const Vector3 other = n.TangentPerCoefficient(!right);
        const float otherLength = other.magnitude();
        // The sides can have units of different length, so equal coefficients wouldn't give equal
        // handles. With k 1.5, this unit 2 long and the other 3, the other side gets 1, and both
        // are 3 long.
        if (otherLength > 0.0f) (right ? n.LeftPCoefficient : n.RightPCoefficient) = k * length / otherLength;
    }
    sf->InvalidateMesh();
    return true;
}

}  // namespace kb::editor
