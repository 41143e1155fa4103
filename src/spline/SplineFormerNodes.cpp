// SplineFormer: curve evaluation and the node list.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "spline/CurvewrightVector3Extensions.h"
#include "spline/SplineEvaluation.h"
#include "spline/SplineFormer.h"

using curvewright::detail::localParameter;
using curvewright::detail::NodeSample;
using curvewright::detail::SplineSnapshot;

// ---------------------------------------------------------------- evaluation

float SplineFormer::GetNodeT(float fullT, int& index) {
    const float target = _splineLength * fullT;
    const SplineNode* found = nullptr;
    WalkFromStart([&](SplineNode& n) {
        const SplineNode* r = n.RightNeighbor();
        if (r && r->DistanceFromStart() > target) found = &n;
        return r && !found;
    });
    if (found) {
        index = found->Number();
        return localParameter(target, found->DistanceFromStart(), found->DistanceToNext());
    }
    index = static_cast<int>(Nodes.size()) - 1;
    return 1.0f;
}

void SplineFormer::RefreshNodesValues() {
    if (Nodes.empty()) return;
    _endNode = Nodes.back();
    _startNode = Nodes.front();
}

void SplineFormer::RecalculateValues() {
    // By index: a node's recalculation may destroy an orphaned node, never the list itself.
    for (size_t i = 0; i < Nodes.size(); ++i)
        if (SplineNode* n = Nodes[i].get()) n->RecalculateNeighborsValues();
    RecalculateSplineLength();
}

float SplineFormer::RecalculateSplineLength() {
    if (Nodes.size() < 2) return 0.0f;
    float sum = 0.0f;
    WalkFromStart([&](SplineNode& n) {
        if (!n.RightNeighbor()) return false;
        sum += n.DistanceToNext();
        return true;
    });
    _splineLength = sum;
    return sum;
}

std::vector<kb::Vector3> SplineFormer::GetSplinePoints(int segmentsNumber) {
    if (segmentsNumber < 0)
        throw std::invalid_argument("GetSplinePoints: segmentsNumber must not be negative, got " +
                                    std::to_string(segmentsNumber));
    std::vector<kb::Vector3> points(static_cast<size_t>(segmentsNumber));
    if (segmentsNumber == 0) return points;
    const SplineSnapshot snapshot(*this);
    const kb::Matrix4x4& toWorld = transform().localToWorldMatrix();
    // One point asks for 1 / 0: the NaN fraction lands on the end of the spline, as the lookup intends.
    const float step = 1.0f / static_cast<float>(segmentsNumber - 1);
    for (int i = 0; i < segmentsNumber; ++i) {
        int index = 0;
        const float t = snapshot.nodeT(step * static_cast<float>(i), index);
        int first = 0, second = 0;
        snapshot.segment(index, first, second);
        points[static_cast<size_t>(i)] = toWorld.multiplyPoint(snapshot.pointOnSegment(first, second, t));
    }
    return points;
}

// ---------------------------------------------------------------- node list

int SplineFormer::IndexOfNode(const SplineNode* node) const {
    for (size_t i = 0; i < Nodes.size(); ++i)
        if (Nodes[i].get() == node) return static_cast<int>(i);
    return -1;
}

SplineNode* SplineFormer::NodeAt(int index) const {
    if (index < 0 || index >= static_cast<int>(Nodes.size())) return nullptr;
    return Nodes[static_cast<size_t>(index)].get();
}

bool SplineFormer::Holds(const SplineNode* node) const {
    return gameObject().isAlive() && !gameObject().isBeingDestroyed() && IndexOfNode(node) >= 0;
}

kb::Vector3 SplineFormer::ToLocalPoint(const kb::Vector3& worldPoint) const {
    return transform().inverseTransformPoint(worldPoint);
}

float SplineFormer::NodeSize() const { return VisualOptions ? VisualOptions->NodeSize : 0.5f; }

void SplineFormer::AddNewNode() { _needAddNode = true; }

SplineNode* SplineFormer::AddNodeImmediately(SplineNode* after) {
    std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(Nodes.size());
    if (!Nodes.empty() && after) {
        offset = IndexOfNode(after);
        // Checked before anything is made, so a bad call leaves no orphaned node object behind.
        if (offset < 0)
            throw std::out_of_range("AddNodeImmediately: the node \"" + after->gameObject().name() +
                                    "\" is not in the Nodes of spline \"" + gameObject().name() + "\"");
    }
    kb::GameObject& object = world().createObject("node", &transform());
    object.transform().setPosition(transform().position());
    SplineNode& node = object.addComponent<SplineNode>();
    node.SplineFormer = this;
    Nodes.insert(Nodes.begin() + offset, kb::Handle<SplineNode>(&node));
    RefreshNodesValues();
    for (size_t i = 0; i < Nodes.size(); ++i)
        if (SplineNode* n = Nodes[i].get()) n->FrameStep();
    return &node;
}

void SplineFormer::RemoveNodeImmediately(SplineNode* node) {
    if (const int i = IndexOfNode(node); i >= 0) Nodes.erase(Nodes.begin() + i);
    RefreshNodesValues();
    _needRebuildMesh = true;
}

void SplineFormer::Remap(SplineNode* node, SplineFormer* toFormer) {
    RemoveNodeImmediately(node);
    if (!toFormer) return;
    toFormer->Nodes.emplace_back(node);
    if (node) node->SplineFormer = toFormer;
    toFormer->_needRebuildMesh = true;
}

// ---------------------------------------------------------------- batch evaluation

namespace curvewright::detail {

SplineSnapshot::SplineSnapshot(SplineFormer& spline)
    : spline_(&spline),
      count_(static_cast<int>(spline.Nodes.size())),
      loop_(spline.Loop),
      length_(spline._splineLength) {
    readNodes();

    // The walk of GetNodeT, step by step. A fresh node would compute its basic values on the way (changing the
    // chain), so such a chain keeps the walk.
    bool ordered = true, fresh = false;
    spline.WalkFromStart([&](SplineNode& n) {
        fresh = n._fresh;
        const SplineNode* r = fresh ? nullptr : n._rightNeighbor.get();
        if (!r) return false;
        const float key = r->DistanceFromStart();
        if (std::isnan(key) || (!keys_.empty() && key < keys_.back())) ordered = false;
        keys_.push_back(key);
        starts_.push_back(n.DistanceFromStart());
        lengths_.push_back(n.DistanceToNext());
        numbers_.push_back(n.Number());
        return true;
    });
    // The first key above the target is found by bisection only when the keys never decrease.
    indexed_ = ordered && !fresh;
}

void SplineSnapshot::readNodes() const {
    nodes_.assign(spline_->Nodes.size(), NodeSample{});
    for (size_t i = 0; i < spline_->Nodes.size(); ++i)
        if (const SplineNode* n = spline_->Nodes[i].get())
            nodes_[i] = NodeSample{n->LocalPosition(), n->LeftP(), n->RightP(), n->AdditionalLoftAngle};
}

float SplineSnapshot::nodeT(float fullT, int& index) const {
    if (!indexed_) {
        const float t = spline_->GetNodeT(fullT, index);
        readNodes();
        return t;
    }
    const float target = length_ * fullT;
    const auto it = std::upper_bound(keys_.begin(), keys_.end(), target);
    if (it == keys_.end()) {
        index = count_ - 1;
        return 1.0f;
    }
    const size_t j = static_cast<size_t>(it - keys_.begin());
    index = numbers_[j];
    return localParameter(target, starts_[j], lengths_[j]);
}

void SplineSnapshot::segment(int& index, int& first, int& second) const {
    if (count_ < 2) {
        // Evaluation needs two nodes (the repair supplies them); one node is a point, none the local origin.
        index = 0;
        first = second = count_ == 1 ? 0 : -1;
        return;
    }
    index = std::clamp(index, 0, count_ - 1);
    if (index < count_ - 1) {
        first = index;
        second = index + 1;
    } else if (loop_) {
        first = count_ - 1;
        second = 0;
    } else {
        index = count_ - 2;
        first = count_ - 2;
        second = count_ - 1;
    }
}

const NodeSample& SplineSnapshot::node(int index) const {
    if (index < 0 || index >= static_cast<int>(nodes_.size())) return none_;
    return nodes_[static_cast<size_t>(index)];
}

kb::Vector3 SplineSnapshot::pointOnSegment(int first, int second, float t) const {
    const NodeSample& a = node(first);
    const NodeSample& b = node(second);
    return a.position + CurvewrightVector3Extensions::Bezier(kb::Vector3::zero(), a.rightP - a.position,
                                                             b.leftP - a.position, b.position - a.position, t);
}

}  // namespace curvewright::detail
