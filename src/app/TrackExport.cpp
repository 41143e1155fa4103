#include "app/TrackExport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "app/TrackExportParts.h"
#include "engine/editor/MeshExport.h"
#include "game/Checkpoint.h"
#include "game/CollectingEffectController.h"
#include "game/Game_over_script.h"
#include "game/RoadCoin.h"
#include "game/SplitGate.h"
#include "game/WinCrackerScript.h"
#include "game/finishScript.h"
#include "platform/Collider.h"
#include "platform/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "spline/SplineFormer.h"
#include "vehicle/VehicleCamera.h"

namespace kb::app {
namespace {

// A drawn mesh this wide and this flat is ground or water.
constexpr float kTerrainWidth = 100.0f;

struct Meaning {
    std::string kind;
    std::string spline;  // the spline an object of a road belongs to
    int group = -1;      // the lofting group whose result an object draws
};

template <class T>
bool hasEnabled(const GameObject& g) {
    const T* c = g.getComponent<T>();
    return c && c->enabled();
}

class Meanings {
public:
    explicit Meanings(World& world) {
        for (VehicleCamera* v : world.findAll<VehicleCamera>())
            if (GameObject* start = v->StartPoint.get()) spawns_.insert(start);
        for (SplineFormer* s : world.findAll<SplineFormer>()) {
            if (!s->LoftingGroups) continue;
            for (std::size_t i = 0; i < s->LoftingGroups->size(); ++i) {
                const auto& group = (*s->LoftingGroups)[i];
                if (group && group->MeshFilter) groups_[&group->MeshFilter->gameObject()] = {s, static_cast<int>(i)};
            }
        }
    }

    // The object's own meaning, else its nearest ancestor's; "prop" when none has one.
    Meaning of(const GameObject& g, const MeshSceneNode& node) const {
        for (const Transform* t = &g.transform(); t; t = t->parent()) {
            Meaning m = own(t->gameObject());
            if (!m.kind.empty()) return m;
        }
        if (node.mesh && isFlatAndWide(*node.mesh, g)) return {"terrain", {}, -1};
        return {"prop", {}, -1};
    }

    std::vector<const GameObject*> objects(World& world) const {
        std::vector<const GameObject*> out;
        for (Collider* c : world.findAll<Collider>())
            if (c->enabled() && c->gameObject().activeInHierarchy()) out.push_back(&c->gameObject());
        for (const GameObject* g : spawns_) out.push_back(g);
        for (SplineFormer* s : world.findAll<SplineFormer>())
            if (s->gameObject().activeInHierarchy()) out.push_back(&s->gameObject());
        if (Light* l = Light::main(world)) out.push_back(&l->gameObject());
        if (Camera* c = Camera::main(world)) out.push_back(&c->gameObject());
        return out;
    }

private:
    Meaning own(const GameObject& g) const {
        if (const auto it = groups_.find(&g); it != groups_.end())
            return {"road", it->second.first->gameObject().name(), it->second.second};
        if (const SplineFormer* s = g.getComponent<SplineFormer>()) return {"road", s->gameObject().name(), -1};
        if (hasEnabled<RoadCoin>(g) || hasEnabled<CollectableItem>(g)) return {"coin", {}, -1};
        if (hasEnabled<Game_over_script>(g)) return {"obstacle", {}, -1};
        // A level's celebration volume or split, a track's gate that must be passed before the finish counts.
        if (hasEnabled<WinCrackerScript>(g) || hasEnabled<SplitGate>(g) || hasEnabled<Checkpoint>(g))
            return {"checkpoint", {}, -1};
        if (hasEnabled<finishScript>(g) && g.getComponent<Collider>()) return {"finish", {}, -1};
        if (spawns_.count(&g)) return {"spawn", {}, -1};
        // A solid collider that does not move: the ground (or something built into it).
        const Collider* c = g.getComponent<Collider>();
        if (c && !c->isTrigger() && !c->attachedRigidBody()) return {"terrain", {}, -1};
        return {};
    }

    static bool isFlatAndWide(const Mesh& mesh, const GameObject& g) {
        const Vector3 size = Vector3::scale(mesh.bounds().size(), g.transform().lossyScale());
        const float width = std::min(std::fabs(size.x), std::fabs(size.z));
        return width >= kTerrainWidth && std::fabs(size.y) < width * 0.1f;
    }

    std::set<const GameObject*> spawns_;
    std::map<const GameObject*, std::pair<SplineFormer*, int>> groups_;
};

void setMeaning(MeshSceneNode& node, const Meaning& m) {
    Value extras = Value::object();
    extras.set("kind", m.kind);
    if (!m.spline.empty()) extras.set("spline", m.spline);
    if (m.group >= 0) extras.set("group", m.group);
    node.extras = std::move(extras);
}

// The suffix of a part's node ("Finish-col"), which must stay at the end of its name.
std::string partSuffix(const std::string& name) {
    for (const char* suffix : {"-col", "-light", "-camera", "-centreline"}) {
        const std::string s = suffix;
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) return s;
    }
    return {};
}

// Every node (and material) name once: a repeat takes the first free ".001", ".002", ... (before a part's
// suffix: "Finish.001-col").
template <class Items>
void makeNamesUnique(Items& items) {
    std::set<std::string> taken;
    for (const auto& item : items) taken.insert(item.name);
    std::set<std::string> seen;
    for (auto& item : items) {
        if (seen.insert(item.name).second) continue;
        const std::string suffix = partSuffix(item.name);
        const std::string base = item.name.substr(0, item.name.size() - suffix.size());
        for (int k = 1;; ++k) {
            std::string candidate = base + "." + (k < 10 ? "00" : k < 100 ? "0" : "") + std::to_string(k) + suffix;
            if (taken.insert(candidate).second) {
                item.name = std::move(candidate);
                break;
            }
        }
        seen.insert(item.name);
    }
}

// Nodes that are no object's own (an object's second renderer) take the meaning of their parent.
void inheritMeanings(MeshScene& scene) {
    std::vector<int> parent(scene.nodes.size(), -1);
    for (std::size_t i = 0; i < scene.nodes.size(); ++i)
        for (const int c : scene.nodes[i].children) parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
    // Parents come before their children in the list, so one pass in order reaches every depth.
    for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
        MeshSceneNode& n = scene.nodes[i];
        if (!n.extras.isNull() || parent[i] < 0) continue;
        n.extras = scene.nodes[static_cast<std::size_t>(parent[i])].extras;
    }
}

}  // namespace

MeshScene trackScene(World& world, const TrackExportOptions& options) {
    const Meanings meanings(world);
    NodeOf nodeOf;
    MeshScene scene = editor::drawnMeshScene(world, meanings.objects(world), &nodeOf);
    for (const auto& [object, node] : nodeOf) {
        MeshSceneNode& n = scene.nodes[static_cast<std::size_t>(node)];
        setMeaning(n, meanings.of(*object, n));
    }
    inheritMeanings(scene);
    makeNamesUnique(scene.nodes);
    if (options.colliders) addColliders(world, scene, nodeOf);
    if (options.curves) addCurves(world, scene, nodeOf);
    addLightAndCamera(world, scene, nodeOf);
    makeNamesUnique(scene.nodes);
    makeNamesUnique(scene.materials);
    return scene;
}

}  // namespace kb::app
