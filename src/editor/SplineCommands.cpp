#include "editor/SplineCommands.h"

#include <string>
#include <vector>

#include "editor/SplineOperations.h"
#include "platform/GameObject.h"

namespace kb::editor {

bool splitSegmentAt(EditSession& session, const Camera& camera, Vector2 screenPoint) {
    SplineFormer* selected = session.selection().spline();
    std::vector<SplineFormer*> candidates;
    if (selected) candidates.push_back(selected);
    for (SplineFormer* s : session.world().findAll<SplineFormer>())
        if (s != selected) candidates.push_back(s);
    constexpr float kPixels = 12.0f;
    float best = kPixels;
    SplineFormer* bestSpline = nullptr;
    CurvePoint bestPoint;
    for (SplineFormer* s : candidates)
        for (const CurvePoint& p : curvePoints(*s, 32)) {
            const Vector3 q = camera.worldToScreenPoint(p.position);
            if (!(q.z > 0.0f)) continue;
            const float d = Vector2::distance({q.x, q.y}, screenPoint);
            if (d < best) {
                best = d;
                bestSpline = s;
                bestPoint = p;
            }
        }
    if (!bestSpline) {
        session.notify("Ctrl+click on a road's curve to split its segment there", true);
        return false;
    }
    SplineNode* added = placeNode(*bestSpline, bestPoint.position, bestPoint.segment + 1);
    if (!added) return false;
    session.select(&added->gameObject());
    session.commit("Split before " + added->gameObject().name());
    session.notify("Split the segment of " + bestSpline->gameObject().name() + " with " + added->gameObject().name());
    return true;
}

bool setSelectedLoop(EditSession& session, bool loop) {
    SplineFormer* spline = session.selection().spline();
    if (!spline) {
        session.notify("Select a node of the spline first", true);
        return false;
    }
    const std::string name = spline->gameObject().name();
    std::string why;
    if (!setLoop(*spline, loop, why)) {
        session.notify("Cannot " + std::string(loop ? "close " : "open ") + name + ": " + why, true);
        return false;
    }
    session.select(nullptr);
    session.commit((loop ? "Close " : "Open ") + name);
    session.notify((loop ? "Closed " : "Opened ") + name);
    return true;
}

bool deleteSelectedSpline(EditSession& session) {
    SplineFormer* spline = session.selection().spline();
    if (!spline) {
        session.notify("Select a node of the spline to delete first", true);
        return false;
    }
    const std::string name = spline->gameObject().name();
    session.select(nullptr);
    session.world().destroyImmediate(spline->gameObject());
    session.commit("Delete spline " + name);
    session.notify("Deleted spline " + name);
    return true;
}

}  // namespace kb::editor
