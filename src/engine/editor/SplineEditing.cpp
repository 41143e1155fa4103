/*
 * Runs the editor's commands on whole splines: each finds its spline, by pointer or by selection,
 * changes it, then commits and reports the outcome. The selection is settled before the commit,
 * and is cleared where the command may destroy the selected node.
 */
#include "engine/editor/SplineEditing.h"

#include <string>
#include <vector>

#include "engine/editor/Editor.h"
#include "platform/GameObject.h"

namespace kb::editor {

bool splitSegmentAt(Editor& editor, Vector2 screenPoint) {
    std::vector<Component*> candidates;
    if (Component* s = editor.selectedSpline()) candidates.push_back(s);
    // The selected spline goes first because only a strictly smaller distance replaces the best
    // hit: it wins ties, but a closer curve still beats it.
    for (Component* s : editor.splines().splines(editor.world()))
        if (s != editor.selectedSpline()) candidates.push_back(s);
    constexpr float kPixels = 12.0f;
    float best = kPixels;
    Component* bestSpline = nullptr;
    CurvePoint bestPoint;
    // Distances are measured to 32 sample points per segment, not to the lines between them, and a
    // point must be less than 12 pixels away.
    for (Component* s : candidates)
        for (const CurvePoint& p : editor.splines().curve(*s, 32)) {
            const Vector3 q = editor.camera().worldToScreenPoint(p.position);
            if (!(q.z > 0.0f)) continue;
            const float d = Vector2::distance({q.x, q.y}, screenPoint);
            if (d < best) {
                best = d;
                bestSpline = s;
                bestPoint = p;
            }
        }
    if (!bestSpline) {
        editor.notify("Ctrl+click on a road's curve to split its segment there", true);
        return false;
    }
    // A hit on the segment that starts at node 2 inserts before node 3. The node lands on the
    // sampled curve point, not under the pointer.
    Component* added = editor.splines().placeNode(*bestSpline, bestPoint.position, bestPoint.segment + 1);
    if (!added) return false;
    editor.select(added);
    editor.commit("Split before " + added->gameObject().name());
    editor.notify("Split the segment of " + bestSpline->gameObject().name() + " with " + added->gameObject().name());
    return true;
}

bool setSelectedLoop(Editor& editor, bool loop) {
    Component* spline = editor.selectedSpline();
    if (!spline) {
        editor.notify("Select a node of the spline first", true);
        return false;
    }
    const std::string name = spline->gameObject().name();
    std::string why;
    if (!editor.splines().setLoop(*spline, loop, why)) {
        editor.notify("Cannot " + std::string(loop ? "close " : "open ") + name + ": " + why, true);
        return false;
    }
    // Opening destroys the closing node, which may be the selected one.
    editor.select(nullptr);
    editor.commit((loop ? "Close " : "Open ") + name);
    editor.notify((loop ? "Closed " : "Opened ") + name);
    return true;
}

bool deleteSelectedSpline(Editor& editor) {
    Component* spline = editor.selectedSpline();
    if (!spline) {
        editor.notify("Select a node of the spline to delete first", true);
        return false;
    }
    // Copied now, as the messages below need the name after the object is destroyed.
    const std::string name = spline->gameObject().name();
    editor.select(nullptr);
    editor.world().destroyImmediate(spline->gameObject());
    editor.commit("Delete spline " + name);
    editor.notify("Deleted spline " + name);
    return true;
}

}  // namespace kb::editor
