/*
 * Turns clicks on the ground into a new spline and its nodes. `placed_` steers it: at 0 a click
 * goes to makeSpline, which edits the scene document as JSON, restores the session from it and
 * finds the loaded spline again by id. Later clicks work on the live nodes through `spline_`. Each
 * successful click ends in a commit and a sealed history, and finish() reports the count.
 */
#include "editor/SplinePlacement.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "editor/LevelObjects.h"
#include "editor/NodeCommands.h"
#include "editor/SplineOperations.h"
#include "editor/TrackFiles.h"
#include "engine/core/JsonFile.h"
#include "engine/editor/SceneWriter.h"
#include "engine/editor/SplineDocument.h"
#include "platform/Assets.h"
#include "platform/GameObject.h"

namespace kb::editor {

bool SplinePlacement::pointer(const PointerFrame& f) {
    // Returning true on every path keeps the pointer from the tools after this one for as long as
    // the placement runs.
    if (f.captured) return true;
    if (f.input.mouseButtonDown(1)) done_ = true;
    if (done_ || !f.input.mouseButtonDown(0)) return true;
    const std::optional<Vector3> p =
        groundUnder(session_.world(), f.camera.screenPointToRay(f.pointer), f.camera.effectiveFar());
    // A click that meets no ground is ignored and does not count as a node.
    if (!p) return true;
    try {
        place(snapped(session_.world(), snap_, *p, nullptr));
    } catch (const std::exception& e) {
        session_.notify(std::string("No new spline: ") + e.what(), true);
        // A failed click ends the whole placement, so the same error is not raised again on the
        // next click.
        done_ = true;
    }
    return true;
}

bool SplinePlacement::keys(const Input& in) {
    if (in.keyDown(Key::Return) || in.keyDown(Key::Escape)) done_ = true;
    return false;
}

void SplinePlacement::finish() {
    SplineFormer* spline = spline_.get();
    session_.notify(spline ? "Placed " + std::to_string(placed_) + " nodes of " + spline->gameObject().name()
                           : std::string("No spline placed"));
    session_.sealHistory();
}

bool SplinePlacement::place(const Vector3& worldPoint) {
    if (placed_ == 0) return makeSpline(worldPoint);
    SplineFormer* spline = spline_.get();
    if (!spline) return false;
    // The second click takes the node the repair made; later ones add nodes.
    const std::vector<SplineNode*> nodes = nodesOf(*spline);
    // The count and the list size are both checked: if the spline no longer has exactly two nodes
    // at the second click, a node is appended instead of moving one.
    SplineNode* node = placed_ == 1 && nodes.size() == 2 ? nodes[1] : placeNode(*spline, worldPoint, -1);
    if (!node) return false;
    // Sealing before the move and again after the commit keeps this click apart from the edits on
    // either side of it.
    session_.sealHistory();
    moveNode(session_, *node, worldPoint);
    ++placed_;
    session_.select(&node->gameObject());
    session_.commit("Place " + node->gameObject().name() + " of " + spline->gameObject().name());
    session_.sealHistory();
    return true;
}

namespace {

// The document with the template's plain road added at `point` under fresh ids (`id`): its spline object with an
// empty node list and the mesh objects its lofting groups draw into, none of the template's nodes.
Value withPlainRoad(World& world, const Value& scene, const Vector3& point, std::string& id) {
    const Value templ = parseJsonFile(world.assets().resolve(kNewTrackTemplate));
    // treeCopy also fills in `id`, the fresh id of the copied road, which the naming below and
    // makeSpline's search rely on.
    const Value::Array copy = treeCopy(templ.find("objects")->asArray(), "Road", scene, id);
    if (copy.empty()) throw std::invalid_argument(std::string(kNewTrackTemplate) + " has no road \"Road\"");
    Value::Array objects = scene.find("objects")->asArray();
    bool root = true;  // the copy's first entry is the spline's own object
    for (const Value& o : copy) {
        const Value* components = o.find("components");
        bool node = false;
        Value::Array kept;
        for (const Value& c : components ? components->asArray() : Value::Array{}) {
            const Value* type = c.find("type");
            node = node || (type && type->isString() && type->asString() == "SplineNode");
            Value component = c;
            // The list is emptied because the node objects it refers to are dropped from the copy.
            if (type && type->isString() && type->asString() == "SplineFormer") component.set("Nodes", Value::array());
            kept.push_back(std::move(component));
        }
        // One SplineNode component is enough to leave out the whole object.
        if (node) continue;
        Value entry = o;
        entry.set("components", Value(std::move(kept)));
        if (root) {
            entry.set("position", vectorValue(point));
            // The suffix of the id becomes the number in the name: "Road_2" gives "Road 2". An id
            // without an underscore is appended whole, since rfind's npos plus one wraps to 0.
            entry.set("name", id == "Road" ? std::string("Road") : "Road " + id.substr(id.rfind('_') + 1));
            root = false;
        }
        objects.push_back(std::move(entry));
    }
    Value out = Value::object();
    // The other top-level keys are carried over unchanged and in their order.
    for (const auto& [key, v] : scene.members()) out.set(key, key == "objects" ? Value(objects) : v);
    return out;
}

}  // namespace

bool SplinePlacement::makeSpline(const Vector3& worldPoint) {
    SplineFormer* like = like_.get();
    // A null handle alone is ambiguous. `plain_` remembers that no source was given at the start,
    // so null without it means the source has since been destroyed.
    if (!like && !plain_) throw std::invalid_argument("the spline to copy is gone");
    const Value scene = parseJsonText(session_.document(), session_.sceneFile().string());
    std::string id;
    if (like) {
        // The id and name are read out before the restore, which replaces the scene that `like`
        // belongs to.
        const std::string sourceId = like->gameObject().id();
        id = freeId(scene, sourceId);
        const std::string name = like->gameObject().name() + " " + id.substr(id.rfind('_') + 1);
        session_.restore(sceneText(withObjectCopied(scene, sourceId, id, name, worldPoint, "Nodes")));
    } else {
        session_.restore(sceneText(withPlainRoad(session_.world(), scene, worldPoint, id)));
    }

    SplineFormer* spline = nullptr;
    session_.world().forEachObject([&](GameObject& g) {
        if (!spline && g.id() == id) spline = g.getComponent<SplineFormer>();
    });
    if (!spline) throw std::invalid_argument("the new spline \"" + id + "\" did not load");
    std::string why;
    // Opened before trimming, because removeNode stops at four nodes while the spline is closed. A
    // closed spline of four entries loses its closing node here and one more below, leaving two.
    if (spline->Loop) setLoop(*spline, false, why);
    // The repair gave it the nodes a spline needs: the first goes where the click was, the second waits for the
    // next click, others go.
    std::vector<SplineNode*> nodes = nodesOf(*spline);
    for (size_t i = nodes.size(); i > 2; --i) removeNode(*nodes[i - 1], why);
    // Read again, since the old list still holds pointers to the destroyed nodes.
    nodes = nodesOf(*spline);
    if (!nodes.empty()) {
        nodes.front()->transform().setPosition(worldPoint);
        markChanged(*nodes.front());
        session_.select(&nodes.front()->gameObject());
    }
    spline_ = spline;
    // Set only after the spline has been found, so a throw above leaves the count at 0.
    placed_ = 1;
    session_.commit("New spline " + spline->gameObject().name());
    session_.sealHistory();
    return true;
}

}  // namespace kb::editor
