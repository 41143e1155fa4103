/*
 * Keeps one node of a spline up to date: its index, its neighbours, the curve's handles on both
 * sides, and its distances to the next node and from the start. The node reaches its spline
 * through the NodeOwner interface, looked up from the SplineFormer handle and then cached. The
 * spline recalculates its nodes in list order, while a node's own refresh asks for a new mesh when
 * the node has moved. The index has to come first, as the neighbours follow from it and the
 * handles from them. A node that its spline does not hold destroys itself.
 */
#include "spline/SplineNode.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "spline/NodeOwner.h"

SplineNode* SplineNode::LeftNeighbor() {
    PrepareIfFresh();
    return _leftNeighbor.get();
}

SplineNode* SplineNode::RightNeighbor() {
    PrepareIfFresh();
    return _rightNeighbor.get();
}

void SplineNode::PrepareIfFresh() {
    if (!_fresh) return;
    // Lowered first, because RecalculateBasicValues comes back here through RecalculateLeftNeigbor
    // and would otherwise never end.
    _fresh = false;
    RecalculateBasicValues();
}

NodeOwner* SplineNode::owner() const {
    const ::SplineFormer* spline = SplineFormer.get();
    if (!spline) return nullptr;
    if (spline == ownerOf_) return owner_;
    auto find = [&]() -> NodeOwner* {
        for (const kb::Transform* t = &transform(); t; t = t->parent())
            for (NodeOwner* o : t->gameObject().getComponents<NodeOwner>())
                if (o->Spline() == spline) return o;
        for (NodeOwner* o : world().findAll<NodeOwner>())
            if (o->Spline() == spline) return o;
        return nullptr;
    };
    owner_ = find();
    // A failed search is not cached, so the next call searches again.
    ownerOf_ = owner_ ? spline : nullptr;
    return owner_;
}

void SplineNode::RecalculateLocalPosition() {
    if (const NodeOwner* sf = owner()) _localPosition = sf->ToLocalPoint(transform().position());
}

void SplineNode::RecalculateBasicValues() {
    const NodeOwner* sf = owner();
    _number = sf ? sf->IndexOfNode(this) : -1;
    // A node outside the list keeps its place among its siblings.
    if (_number >= 0) transform().setSiblingIndex(_number);
    gameObject().setName("node" + std::to_string(_number));
    RecalculateLocalPosition();
    RecalculateRightNeigbor();
    RecalculateLeftNeigbor();
}

void SplineNode::RecalculateRightNeigbor() {
    const NodeOwner* sf = owner();
    // The end node has no right neighbour even in a loop; InnerTangentPoint does the wrapping
    // round.
    if (!sf || sf->EndNode() == this) {
        _rightNeighbor.reset();
        return;
    }
    _rightNeighbor = sf->NodeAt(_number + 1);
}

void SplineNode::RecalculateLeftNeigbor() {
    const NodeOwner* sf = owner();
    if (!sf || sf->StartNode() == this) {
        _leftNeighbor.reset();
        return;
    }
    PrepareIfFresh();
    _leftNeighbor = sf->NodeAt(_number - 1);
}

void SplineNode::RecalculateRightP() { _rightP = TangentPoint(Side::Right); }

void SplineNode::RecalculateLeftP() { _leftP = TangentPoint(Side::Left); }

kb::Vector3 SplineNode::TangentPoint(Side side) {
    const NodeOwner* sf = owner();
    if (!sf) return _localPosition;
    // Asking for the neighbours first computes a fresh node's basic values, its position among them.
    const bool first = !LeftNeighbor(), last = !RightNeighbor();
    if (sf->Tangents().loop || (!first && !last))
        return OwnTangents() ? OwnTangentPoint(side) : InnerTangentPoint(side);
    // At an end of an open spline only the handle that faces the neighbour follows the end mode (or the node's
    // own tangent); the outer one sits on the node. A node that is both ends counts as the first.
    const bool facesNeighbour = first ? side == Side::Right : side == Side::Left;
    if (!facesNeighbour) return _localPosition;
    return OwnTangents() ? OwnTangentPoint(side) : EndTangentPoint(side);
}

bool SplineNode::OwnTangents() const {
    return TangentGuidesMode == SplineTangentGuidesMode::Aligned || TangentGuidesMode == SplineTangentGuidesMode::Free;
}

kb::Vector3 SplineNode::OwnTangentPoint(Side side) const {
    const kb::Vector3& own = side == Side::Right ? RightTangent : LeftTangent;
    if (TangentGuidesMode == SplineTangentGuidesMode::Aligned) {
        // The right tangent gives the direction (the left's when the right has none); each keeps its length.
        const bool rightLeads = RightTangent.sqrMagnitude() > 1e-12f;
        const kb::Vector3& lead = rightLeads ? RightTangent : LeftTangent;
        // With a right tangent of (2, 0, 0) and a left one of (0, 3, 0), the left handle lies at
        // (-3, 0, 0) from the node: opposite the right one, with its own length 3.
        if ((side == Side::Right) != rightLeads && lead.sqrMagnitude() > 1e-12f)
            return _localPosition - lead.normalized() * own.magnitude();
    }
    return _localPosition + own;
}

kb::Vector3 SplineNode::EndTangentPoint(Side side) {
    const EndTangentsModes mode = owner()->Tangents().endTangentsMode;
    const kb::Vector3 p = _localPosition;
    switch (mode) {
        case EndTangentsModes::Clamp: return p;
        case EndTangentsModes::Balanced: {
            // Halfway to the neighbour's handle that faces this node.
            const SplineNode* other = side == Side::Right ? RightNeighbor() : LeftNeighbor();
            if (!other) return p;
            return p + ((side == Side::Right ? other->_leftP : other->_rightP) - p) * 0.5f;
        }
    }
    throw std::out_of_range("EndTangentsMode " + std::to_string(static_cast<int>(mode)) +
                            " is neither Clamp nor Balanced");
}

kb::Vector3 SplineNode::InnerTangentPoint(Side side) {
    const bool manual = TangentGuidesMode == SplineTangentGuidesMode::Manual;
    const float k =
        manual ? (side == Side::Right ? RightPCoefficient : LeftPCoefficient) : owner()->Tangents().coefficient;
    return InnerTangentPoint(side, k);
}

kb::Vector3 SplineNode::InnerTangentPoint(Side side, float k) {
    const NodeOwner* sf = owner();
    SplineNode* prev = LeftNeighbor();
    // In a loop the last node lies on the first, so the wrap skips that twin: with nodes 0 to 3,
    // the node before 0 is 2 and the node after 3 is 1.
    if (!prev) {
        SplineNode* end = sf->EndNode();
        prev = end ? end->LeftNeighbor() : nullptr;
    }
    SplineNode* next = RightNeighbor();
    if (!next) {
        SplineNode* start = sf->StartNode();
        next = start ? start->RightNeighbor() : nullptr;
    }
    const kb::Vector3 p = _localPosition;
    // A loop too short to have both a previous and a next node has nothing to aim at.
    if (!prev || !next) return p;
    const bool right = side == Side::Right;
    const kb::Vector3 d = next->_localPosition - prev->_localPosition;
    const float span = d.magnitude();
    // A handle's length comes to k times the distance to the neighbour on its side. With the
    // previous node at -2, this one at 0 and the next at 4 on one axis, a k of 0.5 puts the right
    // handle at 6 * 4/6 * 0.5 = 2 and the left at -1.
    const float reach = ((right ? next : prev)->_localPosition - p).magnitude();
    const float ratio = reach / span;
    // The previous and next nodes on one spot give no direction: the handle collapses onto the node rather
    // than turning into NaN.
    if (!(span > 0.0f) || !std::isfinite(ratio)) return p;
    return right ? p + d * ratio * k : p - d * ratio * k;
}

// The handle's offset is proportional to the coefficient, so its value at 1 is the offset per
// unit. Ends of an open spline give zero, as no coefficient shapes their handles.
kb::Vector3 SplineNode::TangentPerCoefficient(bool right) {
    const NodeOwner* sf = owner();
    if (!sf) return kb::Vector3::zero();
    const bool first = !LeftNeighbor(), last = !RightNeighbor();
    if (!sf->Tangents().loop && (first || last)) return kb::Vector3::zero();
    return InnerTangentPoint(right ? Side::Right : Side::Left, 1.0f) - _localPosition;
}

void SplineNode::RecalculateNeighborsValues() {
    Clean();
    if (!SplineFormer) return;
    RecalculateBasicValues();
    if (SplineNode* r = RightNeighbor()) {
        RecalculateRightP();
        r->RecalculateLeftP();
        const kb::Vector3 p = _localPosition;
        // The length is that of the path over both handles, not of the curve itself: nodes at 0
        // and 9 with handles at 3 and 6 give 3 + 3 + 3 = 9.
        _distanceToNext =
            (p - _rightP).magnitude() + (_rightP - r->_leftP).magnitude() + (r->_leftP - r->_localPosition).magnitude();
    } else {
        _distanceToNext = 0.0f;
    }
    RecalculateDistanceFromStart();
    // The right handle is computed again because in Balanced mode it depends on the neighbour's
    // left one, which may have changed since.
    RecalculateRightP();
    RecalculateLeftP();
}

float SplineNode::RecalculateDistanceFromStart() {
    NodeOwner* sf = owner();
    _distanceFromStart = sf ? sf->DistanceAlongChain(*this) : 0.0f;
    return _distanceFromStart;
}

bool SplineNode::SetAdditionalLoftAngle(float degrees) {
    if (!std::isfinite(degrees)) return false;
    if (degrees != AdditionalLoftAngle) {
        AdditionalLoftAngle = degrees;
        if (NodeOwner* sf = owner()) sf->InvalidateMesh();
    }
    return true;
}

bool SplineNode::SetLoftWidthScale(float scale) {
    if (!std::isfinite(scale)) return false;
    // Clamped before the comparison, so that a repeated out-of-range value counts as unchanged and
    // asks for no new mesh.
    scale = std::clamp(scale, kMinLoftWidthScale, kMaxLoftWidthScale);
    if (scale != LoftWidthScale) {
        LoftWidthScale = scale;
        if (NodeOwner* sf = owner()) sf->InvalidateMesh();
    }
    return true;
}

void SplineNode::RefreshNode() {
    Clean();
    NodeOwner* sf = owner();
    if (!sf) return;
    RecalculateBasicValues();
    // A squared distance of 1e-10 is a move of 0.00001 units. The position is local to the spline,
    // so moving the whole spline asks for no rebuild here.
    if ((_lastPostion - _localPosition).sqrMagnitude() >= 1e-10f) sf->InvalidateMesh();
    _lastPostion = _localPosition;
}

void SplineNode::Split() {
    NodeOwner* sf = owner();
    if (!sf) return;
    // The new node is inserted at this node's index and so comes before it; it moves towards the
    // left handle and this node towards the right one. A node size of 0.5 moves each by 1 unit.
    SplineNode* n = sf->AddNodeImmediately(this);
    const float nodeSize = sf->NodeSize();
    const kb::Vector3 here = transform().position();
    n->transform().setPosition(here);
    n->transform().setPosition(n->transform().position() + (_leftP - _localPosition).normalized() * 2.0f * nodeSize);
    transform().setPosition(here + (_rightP - _localPosition).normalized() * 2.0f * nodeSize);
}

void SplineNode::Clean() {
    const NodeOwner* sf = owner();
    if (sf && sf->Holds(this)) return;
    // Reset before the destruction, so that onDestroyed finds no owner and does not ask the spline
    // to remove the node.
    SplineFormer.reset();
    world().destroyImmediate(gameObject());
}

void SplineNode::onCreated() {
    if (SplineFormer) RecalculateBasicValues();
}

void SplineNode::onFirstFrame() {
    RecalculateBasicValues();
    RefreshNode();
    if (!isAlive() || gameObject().isBeingDestroyed()) return;
    if (NodeOwner* current = owner()) current->HandOverToParentSpline(*this);
}

void SplineNode::FrameStep() {
    // While playing, a moved node is not noticed here; RefreshNode has to be called for it.
    if (!world().isPlaying()) RefreshNode();
}

void SplineNode::onFrame() { FrameStep(); }

void SplineNode::onDestroyed() {
    if (NodeOwner* sf = owner()) sf->RemoveNodeImmediately(this);
}
