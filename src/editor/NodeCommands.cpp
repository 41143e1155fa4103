/*
 * Carries out node edits as commands on the session. Each changes a node through the spline
 * operations and commits only if that succeeded; a refused edit leaves no step in the history.
 * Edits that repeat during a drag or in a field pass commit a second text made from the object's
 * name, while adding, removing and changing the handle type pass none. snapped stands apart: it
 * works out a point and changes nothing.
 */
#include "editor/NodeCommands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/SplineOperations.h"
#include "platform/GameObject.h"

namespace kb::editor {

SplineNode* addNode(EditSession& session) {
    SplineNode* n = session.selection().node();
    if (!n) {
        session.notify("Select a node first: N adds a node after the selected one", true);
        return nullptr;
    }
    const std::string after = n->gameObject().name();
    SplineNode* added = addNodeAfter(*n);
    if (!added) {
        session.notify("Cannot add a node after " + after + ": it is not in its spline's list", true);
        return nullptr;
    }
    session.select(&added->gameObject());
    session.commit("Add " + added->gameObject().name());
    session.notify("Added " + added->gameObject().name() + " after the selected node");
    return added;
}

bool removeSelected(EditSession& session) {
    SplineNode* n = session.selection().node();
    if (!n) {
        session.notify("Select a node first: Delete removes the selected node", true);
        return false;
    }
    // Copied before the removal, because the messages below still need it once the node is gone.
    const std::string name = n->gameObject().name();
    std::string why;
    if (!removeNode(*n, why)) {
        session.notify("Cannot remove " + name + ": " + why, true);
        return false;
    }
    // The selection still refers to the removed node, so it is emptied before the commit.
    session.selection().clear();
    session.commit("Remove " + name);
    session.notify("Removed " + name);
    return true;
}

void moveNode(EditSession& session, SplineNode& node, const Vector3& worldPosition) {
    // A NaN or infinite coordinate is dropped without a notice or a commit, so it never reaches
    // the transform.
    if (!std::isfinite(worldPosition.x) || !std::isfinite(worldPosition.y) || !std::isfinite(worldPosition.z)) return;
    node.transform().setPosition(worldPosition);
    markChanged(node);
    session.commit("Move " + node.gameObject().name(), "move:" + node.gameObject().name());
}

bool editField(EditSession& session, Component& c, std::string_view field, const ValuePath& path, const Value& leaf) {
    try {
        // The World as first argument selects the overload that writes the field; it reports a
        // refused value by throwing, which becomes a notice here.
        editField(session.world(), c, field, path, leaf);
    } catch (const std::exception& e) {
        session.notify(std::string("Not changed: ") + e.what(), true);
        return false;
    }
    markChanged(c);
    // The path is not part of the second text, so edits to different parts of one field, such as x
    // and then y, pass the same one.
    session.commit("Edit " + std::string(field) + " of " + c.gameObject().name(),
                   "field:" + c.gameObject().name() + ":" + std::string(field));
    return true;
}

bool setSelectedHandleType(EditSession& session, SplineNode::SplineTangentGuidesMode type) {
    // Counts only the nodes that setHandleType reports as changed; if there are none, the user
    // gets a notice and nothing is committed.
    size_t changed = 0;
    for (SplineNode* n : session.selection().nodes())
        if (setHandleType(*n, type)) ++changed;
    if (changed == 0) {
        session.notify(session.selection().nodes().empty() ? "Select a node first: its handles take the type"
                                                           : std::string("Already ") + handleTypeName(type));
        return false;
    }
    const std::string what =
        changed == 1 ? session.selection().nodes().front()->gameObject().name() : std::to_string(changed) + " nodes";
    session.commit(std::string(handleTypeName(type)) + " handles for " + what);
    session.notify(std::string(handleTypeName(type)) + " handles for " + what);
    return true;
}

bool dragSelectedHandle(EditSession& session, HandleKind kind, const Vector3& worldPoint, bool mirrored) {
    SplineNode* n = session.selection().node();
    // A drag that dragHandle turns down ends here, without a commit.
    if (!n || !dragHandle(*n, kind, worldPoint, mirrored)) return false;
    const std::string name = n->gameObject().name();
    const char* what = kind == HandleKind::Roll ? "Roll " : kind == HandleKind::Width ? "Width of " : "Tangent of ";
    const char* key = kind == HandleKind::Roll ? "roll:" : kind == HandleKind::Width ? "width:" : "tangent:";
    session.commit(what + name, key + name);
    return true;
}

// The grid comes first, so the ground is looked up below the snapped point and its height replaces
// the one from the grid. Where no ground is found, the point keeps the height it had.
Vector3 snapped(World& world, const SnapSettings& snap, const Vector3& p, const SplineNode* moving) {
    Vector3 out = snap.grid ? snapToGrid(p, std::max(snap.step, SnapSettings::kMinStep)) : p;
    if (snap.surface) {
        const SplineFormer* spline = moving ? moving->SplineFormer.get() : nullptr;
        if (const std::optional<Vector3> ground = surfaceBelow(world, out, spline ? &spline->gameObject() : nullptr))
            out.y = ground->y;
    }
    return out;
}

}  // namespace kb::editor
