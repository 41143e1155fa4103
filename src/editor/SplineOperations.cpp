/*
 * Edits a spline's node list and samples its cubic Bezier curve. Node and handle positions are
 * read in the spline's local space, so curve points go through its transform before they are
 * returned or used to place a node. A node that was placed or moved is refreshed first, and then
 * its spline's mesh is invalidated. Edits that are refused return null or false, and removing a
 * node or changing the loop also gives a reason in `why`.
 */
#include "editor/SplineOperations.h"

#include <cmath>

#include "platform/GameObject.h"

namespace kb::editor {
namespace {

bool isFinite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The point of a node's segment to the next node at `t`, in the spline's local space.
Vector3 bezierPoint(const SplineNode& a, const SplineNode& b, float t) {
    const float u = 1.0f - t;
    return a.LocalPosition() * (u * u * u) + a.RightP() * (3.0f * u * u * t) + b.LeftP() * (3.0f * u * t * t) +
           b.LocalPosition() * (t * t * t);
}

}  // namespace

std::vector<NodeGuide> nodeGuides(World& world) {
    std::vector<NodeGuide> out;
    for (SplineNode* n : world.findAll<SplineNode>()) {
        if (!n->isActiveAndEnabled()) continue;
        // The handle yields null once the spline is gone. Such a node has no size to draw with,
        // and neither has one whose spline lacks visual options.
        SplineFormer* sf = n->SplineFormer.get();
        if (!sf || !sf->VisualOptions) continue;
        if (sf->Loop && sf->EndNode() == n) continue;  // sits on the first node and draws nothing
        out.push_back({n, n->transform().position(), sf->VisualOptions->NodeSize});
    }
    return out;
}

// Since dead entries are dropped, an index into the result can be lower than the node's index in
// the spline's own list, which is the one NodeAt and placeNode take.
std::vector<SplineNode*> nodesOf(const SplineFormer& spline) {
    std::vector<SplineNode*> out;
    for (const Handle<SplineNode>& h : spline.Nodes)
        if (h) out.push_back(h.get());
    return out;
}

SplineNode* addNodeAfter(SplineNode& node) {
    SplineFormer* sf = node.SplineFormer.get();
    if (!sf) return nullptr;
    const int k = sf->IndexOfNode(&node);
    if (k < 0) return nullptr;
    SplineNode* next = sf->NodeAt(k + 1);
    Vector3 at;
    SplineNode* added = nullptr;
    if (next) {
        // The middle of the Bezier segment, so the road keeps its course where the node lands.
        const Vector3 mid =
            (node.LocalPosition() + node.RightP() * 3.0f + next->LeftP() * 3.0f + next->LocalPosition()) * 0.125f;
        // At t = 0.5 the Bezier weights are 1, 3, 3 and 1 eighths, hence the 0.125: points at z =
        // 0, 2, 6 and 8 give (0 + 6 + 18 + 8) / 8 = 4. The result is still local and becomes a
        // world point here.
        at = sf->transform().transformPoint(mid);
        added = sf->AddNodeImmediately(next);
    } else {
        const Vector3 here = node.transform().position();
        SplineNode* prev = sf->NodeAt(k - 1);
        Vector3 step = prev ? here - prev->transform().position() : Vector3(0, 0, 5);
        // The step repeats the last segment: from z = 4 to z = 10 it is 6, so the new node lands
        // at z = 16. Steps of about a millimetre or less would stack the nodes, so they fall back
        // to 5 units along z. The negated comparison also catches NaN, and the second test catches
        // overflow.
        if (!(step.sqrMagnitude() > 1e-6f) || !std::isfinite(step.sqrMagnitude())) step = Vector3(0, 0, 5);
        at = here + step;
        added = sf->AddNodeImmediately(nullptr);
    }
    if (!added) return nullptr;
    if (isFinite(at)) added->transform().setPosition(at);
    added->RefreshNode();
    sf->InvalidateMesh();
    return added;
}

bool removeNode(SplineNode& node, std::string& why) {
    if (SplineFormer* sf = node.SplineFormer.get()) {
        // A closed spline lists its first spot twice, so four entries are three distinct nodes and
        // the closing one.
        const size_t least = sf->Loop ? 4 : 2;
        if (sf->Nodes.size() <= least) {
            why = "spline \"" + sf->gameObject().name() + "\" needs at least " + std::to_string(least) + " nodes" +
                  (sf->Loop ? " when closed" : "");
            return false;
        }
        sf->InvalidateMesh();
    }
    // The node leaves its spline's list as it is destroyed.
    node.world().destroyImmediate(node.gameObject());
    return true;
}

SplineNode* placeNode(SplineFormer& spline, const Vector3& worldPoint, int before) {
    SplineNode* at = before >= 0 ? spline.NodeAt(before) : nullptr;
    // An index that names no node is refused here, because passing null on would append instead.
    if (before >= 0 && !at) return nullptr;
    SplineNode* added = spline.AddNodeImmediately(at);
    added->transform().setPosition(worldPoint);
    added->RefreshNode();
    spline.InvalidateMesh();
    return added;
}

bool setLoop(SplineFormer& spline, bool loop, std::string& why) {
    if (spline.Loop == loop) {
        why = std::string("spline \"") + spline.gameObject().name() + "\" is already " + (loop ? "closed" : "open");
        return false;
    }
    if (loop) {
        if (spline.Nodes.size() < 3) {
            why = "a closed spline needs at least 3 nodes before closing";
            return false;
        }
        // The closing node is added while the spline still counts as open. Three nodes become
        // four, the least removeNode allows for a closed spline.
        placeNode(spline, spline.NodeAt(0)->transform().position(), -1);
    } else if (spline.Nodes.size() > 2) {
        // The last node sat on the first.
        SplineNode* last = spline.NodeAt(static_cast<int>(spline.Nodes.size()) - 1);
        // Destroyed directly, because `Loop` is still set here and removeNode would refuse a
        // closed spline of four nodes.
        last->world().destroyImmediate(last->gameObject());
    }
    spline.Loop = loop;
    spline.InvalidateMesh();
    return true;
}

void markChanged(Component& nodeOrSpline) {
    if (auto* n = dynamic_cast<SplineNode*>(&nodeOrSpline)) {
        n->RefreshNode();
        if (SplineFormer* sf = n->SplineFormer.get()) sf->InvalidateMesh();
    } else if (auto* sf = dynamic_cast<SplineFormer*>(&nodeOrSpline)) {
        sf->InvalidateMesh();
    }
}

std::vector<CurvePoint> curvePoints(const SplineFormer& spline, int perSegment) {
    std::vector<CurvePoint> out;
    if (perSegment < 1) return out;
    const Transform& space = spline.transform();
    // Written as i + 1 < size so that an empty list does not wrap the unsigned count. Each inner
    // node appears twice, at t = 1 of one segment and t = 0 of the next: three nodes at
    // `perSegment` 4 give 2 * 5 = 10 points.
    for (size_t i = 0; i + 1 < spline.Nodes.size(); ++i) {
        const SplineNode* a = spline.Nodes[i].get();
        const SplineNode* b = spline.Nodes[i + 1].get();
        if (!a || !b) continue;
        for (int k = 0; k <= perSegment; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(perSegment);
            out.push_back({space.transformPoint(bezierPoint(*a, *b, t)), static_cast<int>(i), t});
        }
    }
    return out;
}

Vector3 curvePointAt(const SplineFormer& spline, int segment, float t) {
    const SplineNode* a = spline.NodeAt(segment);
    const SplineNode* b = spline.NodeAt(segment + 1);
    // Past the last segment this gives the start node's own position, and without a start node the
    // spline's origin.
    if (!a || !b) return a ? a->transform().position() : spline.transform().position();
    return spline.transform().transformPoint(bezierPoint(*a, *b, t));
}

}  // namespace kb::editor
