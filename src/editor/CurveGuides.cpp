/*
 * Keeps one sampled curve per spline and hands it out in world space. draw() asks of(), which asks
 * entryOf(). The samples stay in the spline's own space, so moving the spline needs only the
 * transform in of(), while a curve notice marks the entry stale and the next request samples it
 * again.
 */
#include "editor/CurveGuides.h"

#include "platform/GameObject.h"
#include "platform/render/Guides.h"

namespace kb::editor {
namespace {

// Segment by segment along the list, as curvePoints samples the nodes (the same arithmetic, so the same points).
std::vector<CurvePoint> sampleSegments(const Curve& curve, int perSegment) {
    std::vector<CurvePoint> out;
    for (int i = 0; i + 1 < curve.count(); ++i) {
        const CurveNode& a = curve.node(i);
        const CurveNode& b = curve.node(i + 1);
        // Three nodes at 8 steps give 2 x 9 = 18 points: the shared node comes twice, as t = 1 of
        // segment 0 and t = 0 of segment 1. Fewer than two nodes give none.
        for (int k = 0; k <= perSegment; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(perSegment);
            const float u = 1.0f - t;
            const Vector3 p = a.position * (u * u * u) + a.rightP * (3.0f * u * u * t) + b.leftP * (3.0f * u * t * t) +
                              b.position * (t * t * t);
            out.push_back({p, i, t});
        }
    }
    return out;
}

}  // namespace

CurveGuides::Entry& CurveGuides::entryOf(SplineFormer& spline) {
    // Splines gone (a scene replaced by an undo) take their entries with them.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second->spline ? std::next(it) : entries_.erase(it);
    // Entries are keyed by address, so dead ones must go first: a new spline at a reused address
    // would find the old entry.
    std::unique_ptr<Entry>& e = entries_[&spline];
    if (!e) {
        e = std::make_unique<Entry>();
        e->spline = &spline;
        Entry* entry = e.get();
        e->notice = spline.subscribeCurve([entry](const Curve&) { entry->stale = true; });
    }
    if (e->stale) {
        e->local = sampleSegments(spline.curve(), kPerSegment);
        e->stale = false;
    }
    return *e;
}

std::vector<CurvePoint> CurveGuides::of(SplineFormer& spline) {
    std::vector<CurvePoint> out = entryOf(spline).local;
    const Transform& space = spline.transform();
    for (CurvePoint& p : out) p.position = space.transformPoint(p.position);
    return out;
}

void CurveGuides::draw(SplineFormer& spline, const Color& colour) {
    const std::vector<CurvePoint> curve = of(spline);
    for (size_t i = 0; i + 1 < curve.size(); ++i)
        if (curve[i].segment == curve[i + 1].segment) Guides::line(curve[i].position, curve[i + 1].position, colour);
}

}  // namespace kb::editor
