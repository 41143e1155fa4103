/*
 * Turns successive clicks into a new spline, with placed_ telling which click is due. The first
 * click copies the template spline inside the document, restores the world from that text and
 * trims the result to an open spline; later clicks position or append nodes. Sealing the history
 * keeps each click a separate step.
 */
#include "engine/editor/SplinePlacement.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/JsonFile.h"
#include "engine/editor/Editor.h"
#include "engine/editor/SceneWriter.h"
#include "engine/editor/SplineDocument.h"
#include "platform/GameObject.h"

namespace kb::editor {

bool SplinePlacement::place(const Vector3& worldPoint) {
    if (placed_ == 0) return makeSpline(worldPoint);
    Component* spline = spline_.get();
    if (!spline) return false;
    SplineAccess& splines = editor_.splines();
    // The second click takes the node the repair made; later ones add nodes.
    const std::vector<Component*> nodes = splines.nodesOf(*spline);
    // If the spline does not have exactly two nodes at the second click, a node is appended as for
    // later clicks.
    Component* node = placed_ == 1 && nodes.size() == 2 ? nodes[1] : splines.placeNode(*spline, worldPoint, -1);
    if (!node) return false;
    editor_.sealHistory();
    editor_.setNodePosition(*node, worldPoint);
    ++placed_;
    editor_.select(node);
    editor_.commit("Place " + node->gameObject().name() + " of " + spline->gameObject().name());
    editor_.sealHistory();
    return true;
}

bool SplinePlacement::makeSpline(const Vector3& worldPoint) {
    Component* like = like_.get();
    if (!like) throw std::invalid_argument("the spline to copy is gone");
    // Id and name are kept as strings because restore puts a new document in place; afterwards the
    // copy is looked up by id.
    const std::string sourceId = like->gameObject().id();
    const Value scene = parseJsonText(editor_.document(), editor_.sceneFile().string());
    const std::string id = freeId(scene, sourceId);
    // Id "road_2" gives the suffix "2", so a template named "Main" yields "Main 2".
    const std::string name = like->gameObject().name() + " " + id.substr(id.rfind('_') + 1);
    SplineAccess& splines = editor_.splines();
    editor_.restore(sceneText(withObjectCopied(scene, sourceId, id, name, worldPoint, splines.nodesField())));

    Component* spline = nullptr;
    editor_.world().forEachObject([&](GameObject& g) {
        if (!spline && g.id() == id)
            for (const auto& c : g.components())
                if (c->isAlive() && splines.isSpline(*c)) spline = c.get();
    });
    if (!spline) throw std::invalid_argument("the copy of \"" + sourceId + "\" did not load");
    std::string why;
    // Opened before trimming, since removeNode keeps at least four nodes on a closed spline but
    // only two on an open one.
    if (splines.isLoop(*spline)) splines.setLoop(*spline, false, why);
    // The repair gave it the nodes a spline needs: the first goes where the click was, the second waits for the
    // next click, others go.
    std::vector<Component*> nodes = splines.nodesOf(*spline);
    for (size_t i = nodes.size(); i > 2; --i) splines.removeNode(*nodes[i - 1], why);
    nodes = splines.nodesOf(*spline);
    if (!nodes.empty()) {
        nodes.front()->transform().setPosition(worldPoint);
        splines.changed(*nodes.front());
        editor_.select(nodes.front());
    }
    // Set only once the spline exists, so after a throw above the next click starts over.
    spline_ = spline;
    placed_ = 1;
    editor_.commit("New spline " + spline->gameObject().name());
    editor_.sealHistory();
    return true;
}

}  // namespace kb::editor
