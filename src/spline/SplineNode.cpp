#include "spline/SplineNode.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"

namespace {

int indexIn(const std::vector<kb::Handle<SplineNode>>& nodes, const SplineNode* node) {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].get() == node) return static_cast<int>(i);
    return -1;
}

SplineNode* entryAt(const std::vector<kb::Handle<SplineNode>>& nodes, int index) {
    if (index < 0 || index >= static_cast<int>(nodes.size())) return nullptr;
    return nodes[static_cast<size_t>(index)].get();
}

}  // namespace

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
    _fresh = false;
    RecalculateBasicValues();
}

void SplineNode::RecalculateLocalPosition() {
    if (::SplineFormer* sf = SplineFormer.get())
        _localPosition = sf->transform().inverseTransformPoint(transform().position());
}

void SplineNode::RecalculateBasicValues() {
    ::SplineFormer* sf = SplineFormer.get();
    _number = sf ? indexIn(sf->Nodes, this) : -1;
    // A node outside the list keeps its place among its siblings.
    if (_number >= 0) transform().setSiblingIndex(_number);
    gameObject().setName("node" + std::to_string(_number));
    RecalculateLocalPosition();
    RecalculateRightNeigbor();
    RecalculateLeftNeigbor();
}

void SplineNode::RecalculateRightNeigbor() {
    ::SplineFormer* sf = SplineFormer.get();
    if (!sf || sf->_endNode.get() == this) {
        _rightNeighbor.reset();
        return;
    }
    _rightNeighbor = entryAt(sf->Nodes, _number + 1);
}

void SplineNode::RecalculateLeftNeigbor() {
    ::SplineFormer* sf = SplineFormer.get();
    if (!sf || sf->_startNode.get() == this) {
        _leftNeighbor.reset();
        return;
    }
    PrepareIfFresh();
    _leftNeighbor = entryAt(sf->Nodes, _number - 1);
}

kb::Vector3 SplineNode::innerTangentPoint(bool right) {
    ::SplineFormer* sf = SplineFormer.get();
    SplineNode* prev = LeftNeighbor();
    if (!prev) {
        SplineNode* end = sf->_endNode.get();
        prev = end ? end->LeftNeighbor() : nullptr;
    }
    SplineNode* next = RightNeighbor();
    if (!next) {
        SplineNode* start = sf->_startNode.get();
        next = start ? start->RightNeighbor() : nullptr;
    }
    const kb::Vector3 p = _localPosition;
    // A loop too short to have both a previous and a next node has nothing to aim at.
    if (!prev || !next) return p;
    const kb::Vector3 d = next->_localPosition - prev->_localPosition;
    const float span = d.magnitude();
    const float reach = right ? (next->_localPosition - p).magnitude() : (prev->_localPosition - p).magnitude();
    const float ratio = reach / span;
    // The previous and next nodes on one spot give no direction: the handle collapses onto the node rather
    // than turning into NaN.
    if (!(span > 0.0f) || !std::isfinite(ratio)) return p;
    const bool manual = TangentGuidesMode == SplineTangentGuidesMode::Manual;
    if (right) return p + d * ratio * (manual ? RightPCoefficient : sf->Coefficient);
    return p - d * ratio * (manual ? LeftPCoefficient : sf->Coefficient);
}

void SplineNode::RecalculateRightP() {
    ::SplineFormer* sf = SplineFormer.get();
    if (!sf) {
        _rightP = _localPosition;
        return;
    }
    // Asking for the neighbours first computes a fresh node's basic values, its position among them.
    const bool first = !LeftNeighbor(), last = !RightNeighbor();
    const kb::Vector3 p = _localPosition;
    if (!sf->Loop && first) {
        switch (sf->EndTangentsMode) {
            case ::SplineFormer::EndTangentsModes::Clamp: _rightP = p; break;
            case ::SplineFormer::EndTangentsModes::Balanced: {
                SplineNode* r = RightNeighbor();
                _rightP = r ? p + (r->_leftP - p) * 0.5f : p;
                break;
            }
            default:
                throw std::out_of_range("EndTangentsMode " + std::to_string(static_cast<int>(sf->EndTangentsMode)) +
                                        " is neither Clamp nor Balanced");
        }
        return;
    }
    if (!sf->Loop && last) {
        _rightP = p;
        return;
    }
    _rightP = innerTangentPoint(true);
}

void SplineNode::RecalculateLeftP() {
    ::SplineFormer* sf = SplineFormer.get();
    if (!sf) {
        _leftP = _localPosition;
        return;
    }
    const bool first = !LeftNeighbor(), last = !RightNeighbor();
    const kb::Vector3 p = _localPosition;
    if (!sf->Loop && first) {
        _leftP = p;
        return;
    }
    if (!sf->Loop && last) {
        switch (sf->EndTangentsMode) {
            case ::SplineFormer::EndTangentsModes::Clamp: _leftP = p; break;
            case ::SplineFormer::EndTangentsModes::Balanced: {
                SplineNode* l = LeftNeighbor();
                _leftP = l ? p + (l->_rightP - p) * 0.5f : p;
                break;
            }
            default:
                throw std::out_of_range("EndTangentsMode " + std::to_string(static_cast<int>(sf->EndTangentsMode)) +
                                        " is neither Clamp nor Balanced");
        }
        return;
    }
    _leftP = innerTangentPoint(false);
}

void SplineNode::RecalculateNeighborsValues() {
    Clean();
    if (!SplineFormer) return;
    RecalculateBasicValues();
    if (SplineNode* r = RightNeighbor()) {
        RecalculateRightP();
        r->RecalculateLeftP();
        const kb::Vector3 p = _localPosition;
        _distanceToNext =
            (p - _rightP).magnitude() + (_rightP - r->_leftP).magnitude() + (r->_leftP - r->_localPosition).magnitude();
    } else {
        _distanceToNext = 0.0f;
    }
    RecalculateDistanceFromStart();
    RecalculateRightP();
    RecalculateLeftP();
}

float SplineNode::RecalculateDistanceFromStart() {
    ::SplineFormer* sf = SplineFormer.get();
    float sum = 0.0f;
    if (sf) {
        SplineNode* n = sf->_startNode.get();
        // Bounded by the list's length: a list holding one node twice would otherwise chain into a cycle.
        size_t steps = sf->Nodes.size();
        while (n && n != this && steps-- > 0) {
            sum += n->_distanceToNext;
            n = n->RightNeighbor();
        }
    }
    _distanceFromStart = sum;
    return sum;
}

void SplineNode::RefreshNode() {
    Clean();
    ::SplineFormer* sf = SplineFormer.get();
    if (!sf) return;
    RecalculateBasicValues();
    if ((_lastPostion - _localPosition).sqrMagnitude() >= 1e-10f) sf->InvalidateMesh();
    _lastPostion = _localPosition;
}

void SplineNode::Split() {
    ::SplineFormer* sf = SplineFormer.get();
    if (!sf) return;
    SplineNode* n = sf->AddNodeImmediately(this);
    const float nodeSize = sf->VisualOptions ? sf->VisualOptions->NodeSize : 0.5f;
    const kb::Vector3 here = transform().position();
    n->transform().setPosition(here);
    n->transform().setPosition(n->transform().position() + (_leftP - _localPosition).normalized() * 2.0f * nodeSize);
    transform().setPosition(here + (_rightP - _localPosition).normalized() * 2.0f * nodeSize);
}

void SplineNode::Clean() {
    ::SplineFormer* sf = SplineFormer.get();
    const bool belongs =
        sf && sf->gameObject().isAlive() && !sf->gameObject().isBeingDestroyed() && indexIn(sf->Nodes, this) >= 0;
    if (belongs) return;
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
    ::SplineFormer* found = gameObject().getComponentInParent<::SplineFormer>();
    ::SplineFormer* current = SplineFormer.get();
    if (found && current && found != current) current->Remap(this, found);
}

void SplineNode::onFrame() {
    if (!world().isPlaying()) RefreshNode();
}

void SplineNode::onDestroyed() {
    if (::SplineFormer* sf = SplineFormer.get()) sf->RemoveNodeImmediately(this);
}
