#pragma once
// What the scene editor needs of the spline toolkit, behind an interface so that the engine does not depend
// on the toolkit. SplineAccessFor<SplineFormer, SplineNode> implements it; it is made where both are linked
// (the kerbstone program, tests).
#include <cmath>
#include <filesystem>
#include <memory>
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

private:
    static int indexOf(const SplineFormerT& sf, const SplineNodeT* n) {
        for (size_t i = 0; i < sf.Nodes.size(); ++i)
            if (sf.Nodes[i].get() == n) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace kb::editor
