/*
 * Works on the whole selection through the session: it collects what a screen box holds, shifts it
 * or deletes it. Nodes, placed level objects and whole splines are told apart by their components
 * and by kindOf, and each is handled by its own rule. A change is committed to the session once,
 * after all objects are dealt with, and nothing is committed when none was affected.
 */
#include "editor/SelectionCommands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/LevelObjects.h"
#include "editor/SplineOperations.h"
#include "platform/GameObject.h"

namespace kb::editor {
namespace {

bool onScreenIn(const Camera& camera, const Rect& box, const Vector3& p) {
    const Vector3 s = camera.worldToScreenPoint(p);
    // A point behind the camera can still project to coordinates inside the box, so its depth must
    // be positive too.
    return s.z > 0.0f && box.contains({s.x, s.y});
}

std::string counted(size_t n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

}  // namespace

// The corners may come in any order, so a drag can go in any direction: (30, 10) and (10, 40) give
// x 10, y 10, width 20, height 30.
Rect boxBetween(Vector2 a, Vector2 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
}

// Nodes come before level objects. If the result is passed to Selection::set, the last object in
// it becomes the primary one.
std::vector<GameObject*> objectsInBox(World& world, const Camera& camera, const Rect& box) {
    std::vector<GameObject*> out;
    for (const NodeGuide& g : nodeGuides(world))
        if (onScreenIn(camera, box, g.position)) out.push_back(&g.node->gameObject());
    for (const LevelObject& o : levelObjects(world))
        if (onScreenIn(camera, box, o.object->transform().position())) out.push_back(o.object);
    return out;
}

void moveSelectionBy(EditSession& session, const Vector3& offset) {
    // An infinite or NaN offset would destroy the positions for good, so the move is refused
    // whole. A zero offset returns early to keep an empty step out of the history.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z)) return;
    if (offset == Vector3::zero()) return;
    size_t moved = 0;
    for (GameObject* g : session.selection().objects()) {
        SplineNode* n = g->getComponent<SplineNode>();
        if (!n && !kindOf(*g)) continue;  // a spline's own object stays: its nodes are what is moved
        g->transform().setPosition(g->transform().position() + offset);
        // Setting the transform alone does not tell the spline about it, so each moved node is
        // marked as changed.
        if (n) markChanged(*n);
        ++moved;
    }
    if (moved > 0) session.commit("Move " + counted(moved, "object"), "move:selection");
}

bool deleteSelection(EditSession& session) {
    // Everything is sorted into handles before anything is destroyed. Removing one object can take
    // others with it, and a handle then gives null where a plain pointer would dangle.
    std::vector<Handle<GameObject>> nodes, objects, splines;
    for (GameObject* g : session.selection().objects()) {
        if (g->getComponent<SplineNode>())
            nodes.emplace_back(g);
        else if (const std::optional<LevelObjectKind> kind = kindOf(*g))
            objects.emplace_back(g);
        else if (g->getComponent<SplineFormer>())
            splines.emplace_back(g);
    }
    size_t gone = 0;
    std::string why;
    for (const Handle<GameObject>& h : nodes)
        if (GameObject* g = h.get()) {
            std::string refused;
            if (removeNode(*g->getComponent<SplineNode>(), refused))
                ++gone;
            else if (why.empty())
                why = g->name() + " stays: " + refused;
        }
    for (const Handle<GameObject>& h : objects)
        if (GameObject* g = h.get()) {
            const LevelObjectKind kind = *kindOf(*g);
            if (kind == LevelObjectKind::Start || kind == LevelObjectKind::Finish) {
                if (why.empty()) why = "a track keeps its start and its finish";
                continue;
            }
            session.world().destroyImmediate(*g);
            ++gone;
        }
    // Splines go last, and one that is selected is destroyed even if some of its nodes refused to
    // go on their own. It counts as one object, whatever the number of its nodes.
    for (const Handle<GameObject>& h : splines)
        if (GameObject* g = h.get()) {
            session.world().destroyImmediate(*g);
            ++gone;
        }
    // Here the selection and the history stay as they were. Once anything has gone, the whole
    // selection is cleared, including objects that were kept.
    if (gone == 0) {
        session.notify(why.empty() ? "Nothing selected to delete" : "Nothing deleted: " + why, true);
        return false;
    }
    session.selection().clear();
    session.commit("Delete " + counted(gone, "object"));
    // When part of the selection stayed, the message carries the reason and is flagged like a
    // failure, although the function returns true.
    session.notify("Deleted " + counted(gone, "object") + (why.empty() ? "" : "; " + why), !why.empty());
    return true;
}

}  // namespace kb::editor
