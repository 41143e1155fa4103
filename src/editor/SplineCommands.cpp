/*
 * Finds the spline curve under the pointer by measuring on the screen, and runs the commands that
 * split, close, open or delete a spline. Picking and splitting share one search, so a click that
 * picks a curve also splits that same curve. The commands follow one pattern: find the target,
 * change it, adjust the selection, commit the step, then tell the user.
 */
#include "editor/SplineCommands.h"

#include <string>
#include <vector>

#include "editor/SplineOperations.h"
#include "platform/GameObject.h"

namespace kb::editor {

namespace {

// A place on a spline: the segment's index and the fraction `t` along that segment.
struct CurveHit {
    SplineFormer* spline = nullptr;
    int segment = 0;
    float t = 0.0f;
};

// The point of a curve (the selected spline's first) nearest to the screen point, within `pixels` of the
// curve as drawn: the distance is to the lines between close samples, not to the samples.
std::optional<CurveHit> curveUnder(EditSession& session, const Camera& camera, Vector2 screenPoint, float pixels) {
    // The selected spline goes first and a later curve must be strictly nearer to replace it, so
    // it wins where curves coincide on the screen. A curve that is truly nearer still beats it.
    SplineFormer* selected = session.selection().spline();
    std::vector<SplineFormer*> candidates;
    if (selected) candidates.push_back(selected);
    for (SplineFormer* s : session.world().findAll<SplineFormer>())
        if (s != selected) candidates.push_back(s);
    // Starting at the limit makes it part of the same comparison: a curve exactly `pixels` away is
    // not hit.
    float best = pixels;
    std::optional<CurveHit> hit;
    for (SplineFormer* s : candidates) {
        const std::vector<CurvePoint> points = curvePoints(*s, 32);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const CurvePoint &a = points[i], &b = points[i + 1];
            // `t` starts again with each segment, so a pair that spans two segments could not be
            // interpolated.
            if (a.segment != b.segment) continue;
            const Vector3 qa = camera.worldToScreenPoint(a.position), qb = camera.worldToScreenPoint(b.position);
            // The projection means nothing for points behind the camera, so a piece with either
            // end there is left out.
            if (!(qa.z > 0.0f) || !(qb.z > 0.0f)) continue;
            const Vector2 pa(qa.x, qa.y), ab = Vector2(qb.x, qb.y) - pa;
            const float length2 = Vector2::dot(ab, ab);
            // The nearest place on the piece, as a fraction held between its ends. From (100, 100)
            // to (110, 100) with the pointer at (104, 103), u is 40 / 100 = 0.4 and the distance
            // is 3. A piece seen end-on has no length and uses its first point.
            const float u =
                length2 > 0.0f ? math::clamp(Vector2::dot(screenPoint - pa, ab) / length2, 0.0f, 1.0f) : 0.0f;
            const float d = Vector2::distance(pa + ab * u, screenPoint);
            if (d < best) {
                best = d;
                // Carries the fraction on the screen over to the curve: with t from 0.25 to 0.5
                // and u = 0.4, the result is 0.35. This is an approximation that is close because
                // the samples are.
                hit = CurveHit{s, a.segment, a.t + (b.t - a.t) * u};
            }
        }
    }
    return hit;
}

constexpr float kCurvePixels = 12.0f;

}  // namespace

SplineFormer* splineUnder(EditSession& session, const Camera& camera, Vector2 screenPoint) {
    const std::optional<CurveHit> hit = curveUnder(session, camera, screenPoint, kCurvePixels);
    return hit ? hit->spline : nullptr;
}

bool splitSegmentAt(EditSession& session, const Camera& camera, Vector2 screenPoint) {
    const std::optional<CurveHit> hit = curveUnder(session, camera, screenPoint, kCurvePixels);
    if (!hit) {
        session.notify("Ctrl+click on a road's curve to split its segment there", true);
        return false;
    }
    SplineFormer* bestSpline = hit->spline;
    // Segment i runs from node i to node i + 1, so the new node goes in at i + 1: splitting
    // segment 2 makes it node 3. The position is taken from the curve itself, not from the
    // straight piece that was hit.
    SplineNode* added = placeNode(*bestSpline, curvePointAt(*bestSpline, hit->segment, hit->t), hit->segment + 1);
    if (!added) return false;
    session.select(&added->gameObject());
    session.commit("Split before " + added->gameObject().name());
    session.notify("Split the segment of " + bestSpline->gameObject().name() + " with " + added->gameObject().name());
    return true;
}

bool setSelectedLoop(EditSession& session, bool loop) {
    SplineFormer* spline = session.selection().spline();
    if (!spline) {
        session.notify("Select the spline (a click on its road) or one of its nodes first", true);
        return false;
    }
    const std::string name = spline->gameObject().name();
    std::string why;
    if (!setLoop(*spline, loop, why)) {
        session.notify("Cannot " + std::string(loop ? "close " : "open ") + name + ": " + why, true);
        return false;
    }
    // Closing and opening add or remove a node, so the selection is dropped, but only after
    // setLoop has succeeded. A refusal leaves it as it was.
    session.select(nullptr);
    session.commit((loop ? "Close " : "Open ") + name);
    session.notify((loop ? "Closed " : "Opened ") + name);
    return true;
}

bool deleteSelectedSpline(EditSession& session) {
    SplineFormer* spline = session.selection().spline();
    if (!spline) {
        session.notify("Select the spline to delete (a click on its road) or one of its nodes first", true);
        return false;
    }
    // The name is copied because the messages need it after the object is gone. The spline must
    // also be looked up before the selection is cleared, as it is found through the selection.
    const std::string name = spline->gameObject().name();
    session.select(nullptr);
    session.world().destroyImmediate(spline->gameObject());
    session.commit("Delete spline " + name);
    session.notify("Deleted spline " + name);
    return true;
}

}  // namespace kb::editor
