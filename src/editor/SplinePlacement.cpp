#include "editor/SplinePlacement.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "editor/NodeCommands.h"
#include "editor/SplineOperations.h"
#include "engine/core/JsonFile.h"
#include "engine/editor/SceneWriter.h"
#include "engine/editor/SplineDocument.h"
#include "platform/GameObject.h"

namespace kb::editor {

bool SplinePlacement::pointer(const PointerFrame& f) {
    if (f.captured) return true;
    if (f.input.mouseButtonDown(1)) done_ = true;
    if (done_ || !f.input.mouseButtonDown(0)) return true;
    const std::optional<Vector3> p =
        groundUnder(session_.world(), f.camera.screenPointToRay(f.pointer), f.camera.effectiveFar());
    if (!p) return true;
    try {
        place(snapped(session_.world(), snap_, *p, nullptr));
    } catch (const std::exception& e) {
        session_.notify(std::string("No new spline: ") + e.what(), true);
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
    SplineNode* node = placed_ == 1 && nodes.size() == 2 ? nodes[1] : placeNode(*spline, worldPoint, -1);
    if (!node) return false;
    session_.sealHistory();
    moveNode(session_, *node, worldPoint);
    ++placed_;
    session_.select(&node->gameObject());
    session_.commit("Place " + node->gameObject().name() + " of " + spline->gameObject().name());
    session_.sealHistory();
    return true;
}

bool SplinePlacement::makeSpline(const Vector3& worldPoint) {
    SplineFormer* like = like_.get();
    if (!like) throw std::invalid_argument("the spline to copy is gone");
    const std::string sourceId = like->gameObject().id();
    const Value scene = parseJsonText(session_.document(), session_.sceneFile().string());
    const std::string id = freeId(scene, sourceId);
    const std::string name = like->gameObject().name() + " " + id.substr(id.rfind('_') + 1);
    session_.restore(sceneText(withObjectCopied(scene, sourceId, id, name, worldPoint, "Nodes")));

    SplineFormer* spline = nullptr;
    session_.world().forEachObject([&](GameObject& g) {
        if (!spline && g.id() == id) spline = g.getComponent<SplineFormer>();
    });
    if (!spline) throw std::invalid_argument("the copy of \"" + sourceId + "\" did not load");
    std::string why;
    if (spline->Loop) setLoop(*spline, false, why);
    // The repair gave it the nodes a spline needs: the first goes where the click was, the second waits for the
    // next click, others go.
    std::vector<SplineNode*> nodes = nodesOf(*spline);
    for (size_t i = nodes.size(); i > 2; --i) removeNode(*nodes[i - 1], why);
    nodes = nodesOf(*spline);
    if (!nodes.empty()) {
        nodes.front()->transform().setPosition(worldPoint);
        markChanged(*nodes.front());
        session_.select(&nodes.front()->gameObject());
    }
    spline_ = spline;
    placed_ = 1;
    session_.commit("New spline " + spline->gameObject().name());
    session_.sealHistory();
    return true;
}

}  // namespace kb::editor
