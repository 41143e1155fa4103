#pragma once
// A control node of a spline: a component on a child object of the spline's object. The node's world position is
// edited by moving its object; its index, neighbours, tangent points and distances are derived and cached here.
// The node reaches its spline through NodeOwner (spline/NodeOwner.h) alone.
#include <cstdint>

#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace kb {
template <class C>
class TypeBuilder;
}
class SplineFormer;
class NodeOwner;

class SplineNode : public kb::Component {
public:
    enum class SplineTangentGuidesMode : std::int32_t {
        Auto = 0,     // tangent points scaled by the spline's Coefficient
        Manual = 1,   // scaled by LeftPCoefficient / RightPCoefficient
        Aligned = 2,  // the node's own tangents, opposite each other: RightTangent's direction, each its length
        Free = 3,     // the node's own tangents, each its own direction (a corner where they are not opposite)
    };

    // Settings, stored with the scene.
    kb::Handle<::SplineFormer> SplineFormer;  // the owning spline; set by whoever creates the node
    float AdditionalLoftAngle = 0.0f;         // degrees of extra roll at this node
    // Scale of the lofted cross-section's width at this node (1: as the segment mesh is); interpolated along each
    // segment like the roll. Left out of scene files while it is 1.
    float LoftWidthScale = 1.0f;
    SplineTangentGuidesMode TangentGuidesMode = SplineTangentGuidesMode::Auto;
    float LeftPCoefficient = 1.0f;
    float RightPCoefficient = 1.0f;
    // In Aligned and Free mode, the tangent points' offsets from the node in the spline's local space (a free
    // direction). Left out of scene files while zero.
    kb::Vector3 LeftTangent;
    kb::Vector3 RightTangent;
    // The mode uses the node's own tangents (Aligned or Free) rather than the line between its neighbours.
    bool OwnTangents() const;

    float DistanceFromStart() const { return _distanceFromStart; }
    float DistanceToNext() const { return _distanceToNext; }
    const kb::Vector3& LeftP() const { return _leftP; }
    const kb::Vector3& RightP() const { return _rightP; }
    const kb::Vector3& LocalPosition() const { return _localPosition; }
    int Number() const { return _number; }
    // These compute the basic values first when the node is still fresh.
    SplineNode* LeftNeighbor();
    SplineNode* RightNeighbor();

    void RecalculateLocalPosition();
    // The full per-node recalculation; the spline runs it for its nodes in list order.
    void RecalculateNeighborsValues();
    void RefreshNode();
    // Inserts a new node before this one and moves the two apart along their tangents.
    void Split();
    // For editing tools: the offset of a tangent point from the node per unit of its coefficient, in the
    // spline's local space, as the node's neighbours stand; zero where the tangent point follows no
    // coefficient (the ends of an open spline) or has no direction.
    kb::Vector3 TangentPerCoefficient(bool right);
    // For editing tools: the node's extra roll (degrees) and width scale, each asking the spline for a rebuild
    // when it changes. A width is kept within kMinLoftWidthScale .. kMaxLoftWidthScale; a value that is not a
    // finite number is refused (false), as is a roll that is not.
    bool SetAdditionalLoftAngle(float degrees);
    bool SetLoftWidthScale(float scale);
    static constexpr float kMinLoftWidthScale = 0.05f;
    static constexpr float kMaxLoftWidthScale = 20.0f;

    // The per-frame step; the spline also runs it on every node after adding one. Refreshes while editing only.
    void FrameStep();

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;
    void onGuidePass() override;  // SplineNodeGuides.cpp

    static void describe(kb::TypeBuilder<SplineNode>& t);

private:
    // The spline reads a node's chain links as they stand while it recalculates its nodes.
    friend class ::SplineFormer;

    // The spline named by SplineFormer, as the node sees it; none for none. Found among the owners on the
    // node's object and its ancestors (where a node's spline is), else in the world, once per spline named.
    NodeOwner* owner() const;
    mutable NodeOwner* owner_ = nullptr;
    mutable const ::SplineFormer* ownerOf_ = nullptr;  // the spline owner_ is

    // Run-time caches.
    float _distanceFromStart = 0.0f;  // parametric length from the start node
    float _distanceToNext = 0.0f;     // parametric length of the segment to the right neighbour
    kb::Vector3 _lastPostion;         // _localPosition as of the last refresh
    kb::Vector3 _leftP;               // tangent points, in the spline's local space
    kb::Vector3 _localPosition;
    int _number = 0;
    kb::Vector3 _rightP;
    bool _fresh = true;  // the basic values have not been computed yet
    kb::Handle<SplineNode> _leftNeighbor;
    kb::Handle<SplineNode> _rightNeighbor;

    void PrepareIfFresh();
    void RecalculateBasicValues();
    void RecalculateRightNeigbor();
    void RecalculateLeftNeigbor();
    void RecalculateRightP();
    void RecalculateLeftP();
    float RecalculateDistanceFromStart();
    void Clean();

    // The two tangent points mirror each other: one computation for both, by side.
    enum class Side { Left, Right };
    kb::Vector3 TangentPoint(Side side);
    // At an end of an open spline, the handle that faces the neighbour (EndTangentsMode).
    kb::Vector3 EndTangentPoint(Side side);
    // Of an inner node, or of any node of a loop (with the coefficient `k` of that side).
    kb::Vector3 InnerTangentPoint(Side side);
    kb::Vector3 InnerTangentPoint(Side side, float k);
    // Of a node with its own tangents (Aligned or Free).
    kb::Vector3 OwnTangentPoint(Side side) const;
};

template <>
struct kb::EnumNames<SplineNode::SplineTangentGuidesMode> {
    static constexpr const char* names[] = {"Auto", "Manual", "Aligned", "Free"};
};
