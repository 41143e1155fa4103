// SplineFormer: curve evaluation and the node list.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"

// ---------------------------------------------------------------- evaluation

float SplineFormer::GetNodeT(float fullT, int& index) {
    ReadCurve();
    return _curve.nodeT(fullT, index);
}

// Neighbour lookups give _startNode no left neighbour and _endNode no right one, so both must
// match the ends of Nodes before nodes are relinked.
void SplineFormer::RefreshNodesValues() {
    if (Nodes.empty()) return;
    _endNode = Nodes.back();
    _startNode = Nodes.front();
}

void SplineFormer::RecalculateValues() {
    // Each node's distance from start is the sum of the segments before it along the chain from the start
    // node. While the chain runs along the list, that is the running sum of the nodes recalculated so far (the
    // same additions in the same order); a list that holds a node twice or an empty entry leaves each node to
    // walk the chain itself.
    _nodePass = NodePass{true, !Nodes.empty() && StartNode() == Nodes.front().get() && ListsEachNodeOnce(), 0,
                         Nodes.size(), 0.0f};
    // Over also when a node's recalculation throws (an end mode out of range).
    struct EndPass {
        NodePass& pass;
        ~EndPass() { pass = NodePass{}; }
    } endPass{_nodePass};
    // By index: a node's recalculation may destroy an orphaned node, never the list itself.
    for (size_t i = 0; i < Nodes.size(); ++i) {
        SplineNode* n = Nodes[i].get();
        if (!n) {
            _nodePass.chain = false;
            continue;
        }
        _nodePass.index = i;
        n->RecalculateNeighborsValues();
        const SplineNode* next = i + 1 < Nodes.size() ? Nodes[i + 1].get() : nullptr;
        _nodePass.chain = _nodePass.chain && Nodes[i].get() == n && !n->_fresh && n->_rightNeighbor.get() == next;
        _nodePass.distance += n->DistanceToNext();
    }
    _nodePass = NodePass{};
    RecalculateSplineLength();
    ReadCurve();
}

bool SplineFormer::WalkedDistance(const SplineNode* node, float& distance) const {
    const NodePass& p = _nodePass;
    if (!p.active || !p.chain || Nodes.size() != p.size || p.index >= Nodes.size() || Nodes[p.index].get() != node)
        return false;
    distance = p.distance;
    return true;
}

float SplineFormer::DistanceAlongChain(const SplineNode& node) {
    float sum = 0.0f;
    // The pass in list order knows the sum when the walk would go along the list.
    if (WalkedDistance(&node, sum)) return sum;
    WalkFromStart([&](SplineNode& n) {
        if (&n == &node) return false;
        sum += n.DistanceToNext();
        return true;
    });
    return sum;
}

bool SplineFormer::ListsEachNodeOnce() const {
    std::unordered_set<const SplineNode*> seen;
    seen.reserve(Nodes.size());
    for (const auto& h : Nodes)
        if (!h || !seen.insert(h.get()).second) return false;
    return true;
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
    if (segmentsNumber == 0) return {};
    ReadCurve();
    return _curve.sample(segmentsNumber);
}

// ---------------------------------------------------------------- node list

int SplineFormer::IndexOfNode(const SplineNode* node) const {
    // The first index of each node, kept while the list stands as it was indexed; an entry that no longer holds
    // its node, or a node not met, indexes the list again (then the answer is the list's as it stands).
    auto found = [&]() -> int {
        const auto it = _indexOfNode.find(node);
        if (it == _indexOfNode.end()) return -1;
        const size_t i = static_cast<size_t>(it->second);
        return i < Nodes.size() && Nodes[i].get() == node ? it->second : -1;
    };
    const bool current = _indexedSize == Nodes.size() && _indexedData == Nodes.data();
    if (current)
        if (const int i = found(); i >= 0) return i;
    _indexOfNode.clear();
    _indexOfNode.reserve(Nodes.size());
    for (size_t i = 0; i < Nodes.size(); ++i) _indexOfNode.emplace(Nodes[i].get(), static_cast<int>(i));
    _indexedSize = Nodes.size();
    _indexedData = Nodes.data();
    return found();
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

NodeOwner::GuideSettings SplineFormer::Guides() const {
    if (!VisualOptions) return {};
    return {true, VisualOptions->NodeSize, VisualOptions->ShowTangents, VisualOptions->ShowTangentNodes};
}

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
    // A spline that goes away with its nodes keeps its list: nothing reads it again, and taking each node out
    // of it in turn would cost the square of its length.
    const bool leaving = gameObject().isBeingDestroyed();
    if (const int i = leaving ? -1 : IndexOfNode(node); i >= 0) Nodes.erase(Nodes.begin() + i);
    RefreshNodesValues();
    _needRebuildMesh = true;
}

void SplineFormer::HandOverToParentSpline(SplineNode& node) {
    SplineFormer* found = node.gameObject().getComponentInParent<SplineFormer>();
    if (found && found != this) Remap(&node, found);
}

// A null toFormer makes this a plain removal; otherwise the node goes to the end of the other list
// and both meshes are flagged.
void SplineFormer::Remap(SplineNode* node, SplineFormer* toFormer) {
    RemoveNodeImmediately(node);
    if (!toFormer) return;
    toFormer->Nodes.emplace_back(node);
    if (node) node->SplineFormer = toFormer;
    toFormer->_needRebuildMesh = true;
}
