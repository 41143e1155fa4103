#pragma once
// What the scene editor needs of the spline toolkit, behind an interface so that the engine does not depend
// on the toolkit. SplineAccessFor<SplineFormer, SplineNode> implements it; it is made where both are linked
// (the kerbstone program, tests).
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/editor/MeshExport.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/World.h"

namespace kb::editor {

// A node as its guide shows it: the sphere that picking tests against.
struct NodeGuide {
    Component* node = nullptr;
    Vector3 position;
    float radius = 0.5f;
};

// The handles of a node that the view draws and drags, in world space.
struct NodeHandles {
    Vector3 node;
    Vector3 left, right;    // the tangent points
    bool leftFree = false;  // the tangent point follows a coefficient, so a drag can change it
    bool rightFree = false;
    bool manual = false;       // the node's own coefficients (else the spline's shared one)
    Vector3 axis{0, 0, 1};     // the curve's direction through the node
    Vector3 roll;              // the end of the roll handle (the rolled up direction)
    float rollDegrees = 0.0f;  // the node's extra roll
    float size = 0.5f;         // the node's guide radius
};

enum class HandleKind { Left, Right, Roll };

// A point of a spline's curve, for picking a segment.
struct CurvePoint {
    Vector3 position;
    int segment = 0;  // the list index of the node the segment starts at
};

struct ExportResult {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> errors;  // one line per lofting group that could not be written
    bool sceneChanged = false;        // a name's auto-increment counter, stored with the scene, moved on
};

class SplineAccess {
public:
    virtual ~SplineAccess() = default;
    // Every node that draws a guide sphere (active, on a spline; not the closing node of a loop), scene
    // order.
    virtual std::vector<NodeGuide> nodes(World& world) = 0;
    virtual bool isNode(const Component& c) const = 0;
    // The spline component of a node (none when it has none or `node` is not a node).
    virtual Component* splineOf(Component& node) = 0;
    // A new node after `node`: halfway along the segment to the next node, or one segment on past the end of
    // an open spline. None when `node` is not in its spline's list.
    virtual Component* addNodeAfter(Component& node) = 0;
    // Removes the node and destroys its object, unless the spline would fall below the nodes it needs (two, a
    // closed spline four): then false, with the reason in `why`.
    virtual bool removeNode(Component& node, std::string& why) = 0;
    // A node was moved or a field of a node or spline was edited: the spline rebuilds on its next frame.
    virtual void changed(Component& c) = 0;
    // --- handles ---
    virtual std::optional<NodeHandles> handlesOf(Component& node) = 0;
    // Moves a handle towards a world point: a tangent point along its fixed direction (its coefficient; an
    // automatic node turns manual, keeping the shape, and `mirrored` gives the other side the same length), the
    // roll about the curve's direction. False when the handle cannot move (an end of an open spline).
    virtual bool dragHandle(Component& node, HandleKind kind, const Vector3& worldPoint, bool mirrored) = 0;

    // --- splines ---
    virtual std::vector<Component*> splines(World& world) = 0;
    virtual bool isSpline(const Component& c) const = 0;
    // The field of a spline that lists its nodes (a new spline's copy starts with none).
    virtual const char* nodesField() const = 0;
    virtual std::vector<Component*> nodesOf(Component& spline) = 0;
    virtual bool isLoop(Component& spline) = 0;
    // Points along every segment, `perSegment` of them each, from the segment's start.
    virtual std::vector<CurvePoint> curve(Component& spline, int perSegment) = 0;
    // A node at a world point: appended, or inserted before node `before` (a list index) when that is >= 0.
    virtual Component* placeNode(Component& spline, const Vector3& worldPoint, int before) = 0;
    // Closing adds a last node on the first (a closed spline keeps them on one spot); opening removes it.
    virtual bool setLoop(Component& spline, bool loop, std::string& why) = 0;

    // Writes every lofting group's result mesh as .glb and .obj under the same name into its spline's export
    // folder (a relative folder is taken under `root`). A group without a mesh, or with an empty one, is
    // skipped.
    virtual ExportResult exportAll(World& world, const std::filesystem::path& root) = 0;
};

template <class SplineFormerT, class SplineNodeT>
class SplineAccessFor final : public SplineAccess {
public:
    std::vector<NodeGuide> nodes(World& world) override {
        std::vector<NodeGuide> out;
        for (SplineNodeT* n : world.findAll<SplineNodeT>()) {
            if (!n->isActiveAndEnabled()) continue;
            SplineFormerT* sf = n->SplineFormer.get();
            if (!sf || !sf->VisualOptions) continue;
            if (sf->Loop && sf->EndNode() == n) continue;  // sits on the first node and draws nothing
            out.push_back({n, n->transform().position(), sf->VisualOptions->NodeSize});
        }
        return out;
    }

    bool isNode(const Component& c) const override { return dynamic_cast<const SplineNodeT*>(&c) != nullptr; }

    Component* splineOf(Component& node) override {
        auto* n = dynamic_cast<SplineNodeT*>(&node);
        return n ? n->SplineFormer.get() : nullptr;
    }

    Component* addNodeAfter(Component& node) override {
        auto* n = dynamic_cast<SplineNodeT*>(&node);
        SplineFormerT* sf = n ? n->SplineFormer.get() : nullptr;
        if (!sf) return nullptr;
        const int k = indexOf(*sf, n);
        if (k < 0) return nullptr;
        const int count = static_cast<int>(sf->Nodes.size());
        SplineNodeT* next = k + 1 < count ? sf->Nodes[static_cast<size_t>(k + 1)].get() : nullptr;
        Vector3 at;
        SplineNodeT* added = nullptr;
        if (next) {
            // The middle of the Bezier segment, so the road keeps its course where the node lands.
            const Vector3 mid =
                (n->LocalPosition() + n->RightP() * 3.0f + next->LeftP() * 3.0f + next->LocalPosition()) * 0.125f;
            at = sf->transform().transformPoint(mid);
            added = sf->AddNodeImmediately(next);
        } else {
            const Vector3 here = n->transform().position();
            SplineNodeT* prev = k > 0 ? sf->Nodes[static_cast<size_t>(k - 1)].get() : nullptr;
            Vector3 step = prev ? here - prev->transform().position() : Vector3(0, 0, 5);
            if (!(step.sqrMagnitude() > 1e-6f) || !std::isfinite(step.sqrMagnitude())) step = Vector3(0, 0, 5);
            at = here + step;
            added = sf->AddNodeImmediately(nullptr);
        }
        if (!added) return nullptr;
        if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) added->transform().setPosition(at);
        added->RefreshNode();
        sf->InvalidateMesh();
        return added;
    }

    bool removeNode(Component& node, std::string& why) override {
        auto* n = dynamic_cast<SplineNodeT*>(&node);
        if (!n) {
            why = "not a spline node";
            return false;
        }
        if (SplineFormerT* sf = n->SplineFormer.get()) {
            const size_t least = sf->Loop ? 4 : 2;
            if (sf->Nodes.size() <= least) {
                why = "spline \"" + sf->gameObject().name() + "\" needs at least " + std::to_string(least) + " nodes" +
                      (sf->Loop ? " when closed" : "");
                return false;
            }
            sf->InvalidateMesh();
        }
        // The node leaves its spline's list as it is destroyed.
        n->world().destroyImmediate(n->gameObject());
        return true;
    }

    void changed(Component& c) override {
        if (auto* n = dynamic_cast<SplineNodeT*>(&c)) {
            n->RefreshNode();
            if (SplineFormerT* sf = n->SplineFormer.get()) sf->InvalidateMesh();
        } else if (auto* sf = dynamic_cast<SplineFormerT*>(&c)) {
            sf->InvalidateMesh();
        }
    }

    ExportResult exportAll(World& world, const std::filesystem::path& root) override {
        ExportResult result;
        for (SplineFormerT* sf : world.findAll<SplineFormerT>()) {
            if (!sf->LoftingGroups) continue;
            const int counter = sf->ExportOptions ? sf->ExportOptions->_uk : 0;
            for (const auto& group : *sf->LoftingGroups) {
                if (!group || !group->ResultMesh || group->ResultMesh->triangleCount() == 0) continue;
                try {
                    // One name for both files: the name may count on with every call.
                    const std::filesystem::path glb = exportLoftingGroup(*sf, *group, root, ".glb");
                    result.files.push_back(glb);
                    result.files.push_back(exportMesh(meshSceneOf(group->ResultMesh, group->MeshFilter.get()),
                                                      glb.parent_path(), glb.stem().string(), ".obj"));
                } catch (const std::exception& e) {
                    result.errors.push_back(e.what());
                }
            }
            if (sf->ExportOptions && sf->ExportOptions->_uk != counter) result.sceneChanged = true;
        }
        return result;
    }

    std::optional<NodeHandles> handlesOf(Component& node) override {
        auto* n = dynamic_cast<SplineNodeT*>(&node);
        SplineFormerT* sf = n ? n->SplineFormer.get() : nullptr;
        if (!sf) return std::nullopt;
        const Transform& space = sf->transform();
        NodeHandles h;
        h.node = n->transform().position();
        h.left = space.transformPoint(n->LeftP());
        h.right = space.transformPoint(n->RightP());
        h.leftFree = n->TangentPerCoefficient(false) != Vector3::zero();
        h.rightFree = n->TangentPerCoefficient(true) != Vector3::zero();
        h.manual = n->TangentGuidesMode == SplineNodeT::SplineTangentGuidesMode::Manual;
        h.axis = axisOf(*n);
        h.rollDegrees = n->AdditionalLoftAngle;
        h.size = sf->NodeSize();
        h.roll = h.node + rolledUp(h.axis, h.rollDegrees) * (h.size * 6.0f);
        return h;
    }

    bool dragHandle(Component& node, HandleKind kind, const Vector3& worldPoint, bool mirrored) override {
        auto* n = dynamic_cast<SplineNodeT*>(&node);
        SplineFormerT* sf = n ? n->SplineFormer.get() : nullptr;
        if (!sf) return false;
        if (kind == HandleKind::Roll) {
            const Vector3 axis = axisOf(*n);
            const Vector3 up = rolledUp(axis, 0.0f);
            const Vector3 to = Vector3::projectOnPlane(worldPoint - n->transform().position(), axis);
            if (!(to.sqrMagnitude() > 1e-8f)) return false;
            const float degrees = Vector3::signedAngle(up, to, axis);
            if (!std::isfinite(degrees)) return false;
            n->AdditionalLoftAngle = std::round(degrees * 10.0f) / 10.0f;
            sf->InvalidateMesh();
            return true;
        }
        const bool right = kind == HandleKind::Right;
        const Vector3 unit = n->TangentPerCoefficient(right);
        const float length = unit.magnitude();
        if (!(length > 0.0f)) return false;
        const Vector3 local = sf->ToLocalPoint(worldPoint) - n->LocalPosition();
        const float k = std::max(0.0f, Vector3::dot(local, unit) / (length * length));
        if (!std::isfinite(k)) return false;
        if (n->TangentGuidesMode != SplineNodeT::SplineTangentGuidesMode::Manual) {
            // The node takes the shape it has now as its own, then the dragged side changes.
            n->TangentGuidesMode = SplineNodeT::SplineTangentGuidesMode::Manual;
            n->LeftPCoefficient = n->RightPCoefficient = sf->Coefficient;
        }
        (right ? n->RightPCoefficient : n->LeftPCoefficient) = k;
        if (mirrored) {
            // The other side as long as this one.
            const Vector3 other = n->TangentPerCoefficient(!right);
            const float otherLength = other.magnitude();
            if (otherLength > 0.0f) (right ? n->LeftPCoefficient : n->RightPCoefficient) = k * length / otherLength;
        }
        sf->InvalidateMesh();
        return true;
    }

    std::vector<Component*> splines(World& world) override {
        std::vector<Component*> out;
        for (SplineFormerT* sf : world.findAll<SplineFormerT>()) out.push_back(sf);
        return out;
    }

    bool isSpline(const Component& c) const override { return dynamic_cast<const SplineFormerT*>(&c) != nullptr; }
    const char* nodesField() const override { return "Nodes"; }

    std::vector<Component*> nodesOf(Component& spline) override {
        std::vector<Component*> out;
        if (auto* sf = dynamic_cast<SplineFormerT*>(&spline))
            for (const auto& h : sf->Nodes)
                if (h) out.push_back(h.get());
        return out;
    }

    bool isLoop(Component& spline) override {
        auto* sf = dynamic_cast<SplineFormerT*>(&spline);
        return sf && sf->Loop;
    }

    std::vector<CurvePoint> curve(Component& spline, int perSegment) override {
        std::vector<CurvePoint> out;
        auto* sf = dynamic_cast<SplineFormerT*>(&spline);
        if (!sf || perSegment < 1) return out;
        const Transform& space = sf->transform();
        for (size_t i = 0; i + 1 < sf->Nodes.size(); ++i) {
            SplineNodeT* a = sf->Nodes[i].get();
            SplineNodeT* b = sf->Nodes[i + 1].get();
            if (!a || !b) continue;
            for (int k = 0; k < perSegment; ++k) {
                const float t = static_cast<float>(k) / static_cast<float>(perSegment);
                const float u = 1.0f - t;
                const Vector3 local = a->LocalPosition() * (u * u * u) + a->RightP() * (3.0f * u * u * t) +
                                      b->LeftP() * (3.0f * u * t * t) + b->LocalPosition() * (t * t * t);
                out.push_back({space.transformPoint(local), static_cast<int>(i)});
            }
        }
        return out;
    }

    Component* placeNode(Component& spline, const Vector3& worldPoint, int before) override {
        auto* sf = dynamic_cast<SplineFormerT*>(&spline);
        if (!sf) return nullptr;
        SplineNodeT* at = before >= 0 ? sf->NodeAt(before) : nullptr;
        if (before >= 0 && !at) return nullptr;
        SplineNodeT* added = sf->AddNodeImmediately(at);
        added->transform().setPosition(worldPoint);
        added->RefreshNode();
        sf->InvalidateMesh();
        return added;
    }

    bool setLoop(Component& spline, bool loop, std::string& why) override {
        auto* sf = dynamic_cast<SplineFormerT*>(&spline);
        if (!sf) {
            why = "not a spline";
            return false;
        }
        if (sf->Loop == loop) {
            why = std::string("spline \"") + sf->gameObject().name() + "\" is already " + (loop ? "closed" : "open");
            return false;
        }
        if (loop) {
            if (sf->Nodes.size() < 3) {
                why = "a closed spline needs at least 3 nodes before closing";
                return false;
            }
            SplineNodeT* first = sf->NodeAt(0);
            placeNode(*sf, first->transform().position(), -1);
        } else if (sf->Nodes.size() > 2) {
            // The last node sat on the first.
            sf->NodeAt(static_cast<int>(sf->Nodes.size()) - 1)
                ->world()
                .destroyImmediate(sf->NodeAt(static_cast<int>(sf->Nodes.size()) - 1)->gameObject());
        }
        sf->Loop = loop;
        sf->InvalidateMesh();
        return true;
    }

private:
    static int indexOf(const SplineFormerT& sf, const SplineNodeT* n) { return sf.IndexOfNode(n); }

    // The curve's direction through a node, in world space: along its tangent points, or towards a neighbour.
    static Vector3 axisOf(SplineNodeT& n) {
        SplineFormerT* sf = n.SplineFormer.get();
        Vector3 d = n.RightP() - n.LeftP();
        if (!(d.sqrMagnitude() > 1e-10f)) {
            SplineNodeT* next = n.RightNeighbor();
            SplineNodeT* prev = n.LeftNeighbor();
            d = next ? next->LocalPosition() - n.LocalPosition()
                     : (prev ? n.LocalPosition() - prev->LocalPosition() : Vector3(0, 0, 1));
        }
        Vector3 w = sf->transform().transformDirection(d);
        return w.sqrMagnitude() > 1e-12f ? w.normalized() : Vector3(0, 0, 1);
    }
    // World up turned about the curve's direction by the roll (the way the road's cross-section turns).
    static Vector3 rolledUp(const Vector3& axis, float degrees) {
        Vector3 up = Vector3::projectOnPlane(Vector3::up(), axis);
        if (!(up.sqrMagnitude() > 1e-8f)) up = Vector3::projectOnPlane(Vector3::forward(), axis);
        return Quaternion::angleAxis(degrees, axis) * up.normalized();
    }
};

}  // namespace kb::editor
