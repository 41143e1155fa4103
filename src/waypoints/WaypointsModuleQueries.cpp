// The read-only questions path-following code asks a WaypointsModule: closest waypoints, the pair and the point
// at a path distance, and the tracked nearest point with lap and wrong-way detection. They read only the list,
// `_loop` and `_pathLength` as the latest recalculation left them, never the settings, and allocate nothing.
#include <cfloat>
#include <cmath>

#include "waypoints/PathIntersectionData.h"
#include "waypoints/WaypointPair.h"
#include "waypoints/WaypointsModule.h"

namespace {

using kb::Vector3;

// Summed in this order, so that ties between waypoints come out the same on every platform.
float sqrDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return (dx * dx + dy * dy) + dz * dz;
}

// NormalizeWaypointIndex, inlined here: a wrapped index keeps the sign of the remainder's dividend, then moves
// into 0..n-1. The common cases (already in range, or one lap off) skip the division.
inline int normalizeIndex(int index, int n, bool loop) {
    if (n <= 0) return 0;
    if (!loop) return index < 0 ? 0 : (index >= n ? n - 1 : index);
    if (index >= 0 && index < n) return index;
    if (index < 0 && index >= -n) return index + n;
    if (index >= n && index - n < n) return index - n;
    const int r = index % n;
    return r < 0 ? r + n : r;
}

// The index of the nearest waypoint in a window already checked for the path's kind; -1 when none.
int closestIndex(const WaypointsModule& m, const Vector3& position, int minIndex, int maxIndex) {
    const auto& list = m.Waypoints();
    const int n = static_cast<int>(list.size());
    int best = -1;
    float bestDistance = FLT_MAX;
    for (int i = minIndex; i <= maxIndex; ++i) {
        const int k = normalizeIndex(i, n, m.Looped());
        const float d = sqrDistance(list[static_cast<size_t>(k)]->Position, position);
        if (d < bestDistance) {
            best = k;
            bestDistance = d;
        }
        if (i == maxIndex) break;  // no overflow past INT_MAX
    }
    return best;
}

int windowedClosest(const WaypointsModule& m, const Vector3& position, int minIndex, int maxIndex) {
    const int n = static_cast<int>(m.Waypoints().size());
    if (n == 0) return -1;
    if (!m.Looped()) {
        minIndex = kb::math::clamp(minIndex, 0, n - 1);
        maxIndex = kb::math::clamp(maxIndex, 0, n - 1);
    }
    if (minIndex > maxIndex) return -1;
    return closestIndex(m, position, minIndex, maxIndex);
}

// The nearest path point, before the comparison with the previous answer. The pair is (behind, behind->Next).
struct Nearest {
    const Waypoint* closest;
    const Waypoint* behind;
    Vector3 closestPoint, projection, vectorToPath, pathDirection;
    float pathDistance, distanceToPath;
};

// The measures of the nearest path point, as the intersection data holds them.
void takeMeasures(PathIntersectionData& d, const Nearest& r) {
    d.ClosestPoint = r.closestPoint;
    d.PathDistance = r.pathDistance;
    d.DistanceToPath = r.distanceToPath;
    d.Projection = r.projection;
    d.VectorToPath = r.vectorToPath;
    d.PathDirection = r.pathDirection;
}

// True when `w` is the waypoint of its number in the current list (not one dropped by a resampling).
bool inList(const WaypointsModule& m, const Waypoint* w) {
    return w->Number >= 0 && static_cast<size_t>(w->Number) < m.Waypoints().size() &&
           m.Waypoints()[static_cast<size_t>(w->Number)].get() == w;
}

struct Closest {
    const Waypoint* waypoint;
    float sqrDistance;
};

// The closest waypoint: of the window Number-1 .. Number+1 around `previous`, or of the whole path without one.
// For a waypoint of the current list that window is its Previous, itself and its Next, in that order: the links
// wrap on a looped path and end on an open one just as the window's indices wrap or clamp. A position that
// compares with nothing (NaN) gets the first waypoint of the window rather than none.
[[gnu::always_inline]] inline Closest closestWaypoint(const WaypointsModule& m, const Vector3& p,
                                                      const Waypoint* previous) {
    if (previous && inList(m, previous)) {
        Closest best{nullptr, FLT_MAX};
        auto consider = [&](const Waypoint* w) {
            if (!w) return;
            const float d = sqrDistance(w->Position, p);
            if (d < best.sqrDistance) best = {w, d};
        };
        consider(previous->Previous.get());
        consider(previous);
        consider(previous->Next.get());
        if (!best.waypoint) best.waypoint = previous->Previous ? previous->Previous.get() : previous;
        return best;
    }
    const int n = static_cast<int>(m.Waypoints().size());
    int k =
        previous ? windowedClosest(m, p, previous->Number - 1, previous->Number + 1) : windowedClosest(m, p, 0, n - 1);
    if (k < 0) k = previous ? normalizeIndex(previous->Number - 1, n, m.Looped()) : 0;
    const Waypoint* w = m.Waypoints()[static_cast<size_t>(k)].get();
    return {w, sqrDistance(w->Position, p)};
}

// Inlined into each query, so that the answer goes straight into the caller's record.
[[gnu::always_inline]] inline Nearest nearestPoint(const WaypointsModule& m, const Vector3& p,
                                                   const Waypoint* previousClosest) {
    Nearest r;
    const Closest closest = closestWaypoint(m, p, previousClosest);
    r.closest = closest.waypoint;
    const Waypoint& c = *r.closest;

    // The closest waypoint itself, unless a segment around it comes strictly nearer. Distances are compared as
    // the rounded square roots of their squares, as the lengths would be, taking the roots only where the
    // squares are too close to tell.
    float bestSqr = closest.sqrDistance;  // the squared length of c.Position - p
    const Waypoint* winner = nullptr;
    Vector3 winnerSeg, winnerProj, winnerToPath;

    // The segments starting at C-1, C and C+1 (clamped to the starts of segments on an open path, wrapped on a
    // looped one) are those starting at C's Previous, at C and at C's Next that have a Next.
    const Waypoint* starts[3] = {c.Previous.get(), &c, c.Next.get()};
    for (const Waypoint* start : starts) {
        if (!start || !start->Next) continue;
        const Waypoint& w = *start;
        const Vector3 seg = w.Next->Position - w.Position;
        const Vector3 rel = p - w.Position;
        const float segSqr = seg.sqrMagnitude();
        const float dot = Vector3::dot(rel, seg);
        // Well before the start or past the end: the exact tests below would refuse it too.
        if (segSqr > 0.0f && (dot < -1e-3f * segSqr || dot > 1.001f * segSqr)) continue;
        const Vector3 proj = segSqr == 0.0f ? Vector3::zero() : seg * dot / segSqr;
        if (proj.sqrMagnitude() > segSqr) continue;    // the foot lies beyond the segment's end
        if (Vector3::dot(proj, seg) < 0.0f) continue;  // or before its start
        const Vector3 toPath = proj - rel;
        const float dSqr = toPath.sqrMagnitude();
        if (!(dSqr < bestSqr)) continue;
        if (dSqr > bestSqr * 0.999999f && !(std::sqrt(dSqr) < std::sqrt(bestSqr))) continue;
        bestSqr = dSqr;
        winner = &w;
        winnerSeg = seg;
        winnerProj = proj;
        winnerToPath = toPath;
    }
    r.distanceToPath = std::sqrt(bestSqr);
    if (winner) {
        r.behind = winner;
        r.vectorToPath = winnerToPath;
        r.closestPoint = winner->Position + winnerProj;
        r.pathDistance = winner->DistancePosition + winnerProj.magnitude();
        r.pathDirection = winnerSeg;
        r.projection = winnerProj;
    } else {
        r.behind = &c;
        r.projection = Vector3::zero();
        r.vectorToPath = c.Position - p;
        r.closestPoint = c.Position;
        r.pathDistance = c.DistancePosition;
        r.pathDirection = c.Next ? c.Next->Position - c.Position : Vector3::zero();
    }
    return r;
}

// The list's reference to one of its waypoints.
const std::shared_ptr<Waypoint>& shared(const WaypointsModule& m, const Waypoint* w) {
    return m.Waypoints()[static_cast<size_t>(w->Number)];
}

// +1 when the pair moved from (.., 0) to (0, 1), -1 for the way back; by identity.
int loopIncrement(const WaypointsModule& m, const Waypoint* previousInFront, const Waypoint* inFront) {
    if (m.Waypoints().size() < 2) return 0;
    const Waypoint* w0 = m.Waypoints()[0].get();
    const Waypoint* w1 = m.Waypoints()[1].get();
    if (previousInFront == w0 && inFront == w1) return 1;
    if (previousInFront == w1 && inFront == w0) return -1;
    return 0;
}

// Assigns only when the target changes, so a tracker on the same segment touches no reference count.
void assign(std::shared_ptr<Waypoint>& to, const std::shared_ptr<Waypoint>& from) {
    if (to.get() != from.get()) to = from;
}

}  // namespace

int WaypointsModule::NormalizeWaypointIndex(int index) const {
    return normalizeIndex(index, static_cast<int>(_waypoints.size()), _loop);
}

std::shared_ptr<Waypoint> WaypointsModule::GetClosestWaypoint(const kb::Vector3& position, int minIndex,
                                                              int maxIndex) const {
    const int k = windowedClosest(*this, position, minIndex, maxIndex);
    return k < 0 ? nullptr : _waypoints[static_cast<size_t>(k)];
}

std::shared_ptr<Waypoint> WaypointsModule::GetClosestWaypoint(const kb::Vector3& position) const {
    return GetClosestWaypoint(position, 0, static_cast<int>(_waypoints.size()) - 1);
}

float WaypointsModule::NormalizeDistancePosition(float distancePosition) const {
    if (_loop) {
        // A path of no length has one place only (and fmod by 0 would give NaN).
        if (!(_pathLength > 0.0f)) return 0.0f;
        float r = std::fmod(distancePosition, _pathLength);
        while (r < 0.0f) r += _pathLength;
        return r;
    }
    return kb::math::clamp(distancePosition, 0.0f, _pathLength);
}

WaypointPair WaypointsModule::GetWaypointsAtDistance(float distancePosition) const {
    if (_waypoints.empty()) return {};
    const float p = NormalizeDistancePosition(distancePosition);
    for (const auto& w : _waypoints)
        if (w->DistancePosition > p) return {w->Previous, w};
    const auto& last = _waypoints.back();
    return {last, last->Next};
}

WaypointPair WaypointsModule::GetWaypointsAtPart(float part) const {
    return GetWaypointsAtDistance(_pathLength * part);
}

kb::Vector3 WaypointsModule::GetPointAtDistance(float distancePosition) const {
    if (_waypoints.empty()) return kb::Vector3::zero();
    const float p = NormalizeDistancePosition(distancePosition);
    // The pair of GetWaypointsAtDistance(p), without copying its references.
    const Waypoint* behind = nullptr;
    const Waypoint* inFront = nullptr;
    for (const auto& w : _waypoints)
        if (w->DistancePosition > p) {
            behind = w->Previous.get();
            inFront = w.get();
            break;
        }
    if (!inFront) {
        behind = _waypoints.back().get();
        inFront = behind->Next.get();
    }
    if (!behind) return inFront ? inFront->Position : kb::Vector3::zero();
    if (!inFront) return behind->Position;
    const float between = kb::Vector3::distance(behind->Position, inFront->Position);
    // Two waypoints at the same place: the point is that place.
    const float t = between > 0.0f ? kb::math::clamp((p - behind->DistancePosition) / between, 0.0f, 1.0f) : 0.0f;
    return behind->Position + (inFront->Position - behind->Position) * t;
}

PathIntersectionData WaypointsModule::GetPathIntersectionData(const kb::Vector3& position,
                                                              const std::shared_ptr<Waypoint>& previousClosestWaypoint,
                                                              const WaypointPair& previousWaypointPair) const {
    PathIntersectionData d;
    if (_waypoints.empty()) return d;
    const Nearest r = nearestPoint(*this, position, previousClosestWaypoint.get());
    const auto& behind = shared(*this, r.behind);
    d.Waypoints = WaypointPair(behind, behind->Next);
    d.ClosestWaypoint = shared(*this, r.closest);
    takeMeasures(d, r);
    d.LoopIncrement = loopIncrement(*this, previousWaypointPair.InFront.get(), behind->Next.get());
    d.WrongWay = previousWaypointPair.Behind && previousWaypointPair.Behind.get() == behind->Next.get();
    return d;
}

PathIntersectionData WaypointsModule::GetPathIntersectionData(const kb::Vector3& position,
                                                              const PathIntersectionData& previousData) const {
    return GetPathIntersectionData(position, previousData.ClosestWaypoint, previousData.Waypoints);
}

void WaypointsModule::UpdatePathIntersectionData(const kb::Vector3& position, PathIntersectionData& data) const {
    if (_waypoints.empty()) {
        data = PathIntersectionData();
        return;
    }
    const Waypoint* previousBehind = data.Waypoints.Behind.get();
    const Waypoint* previousInFront = data.Waypoints.InFront.get();
    const Nearest r = nearestPoint(*this, position, data.ClosestWaypoint.get());
    const auto& behind = shared(*this, r.behind);
    const Waypoint* inFront = behind->Next.get();
    data.LoopIncrement = loopIncrement(*this, previousInFront, inFront);
    data.WrongWay = previousBehind && previousBehind == inFront;
    assign(data.Waypoints.Behind, behind);
    assign(data.Waypoints.InFront, behind->Next);
    assign(data.ClosestWaypoint, shared(*this, r.closest));
    takeMeasures(data, r);
}

float WaypointsModule::GetDistanceAtPoint(const kb::Vector3& position) const {
    if (_waypoints.empty()) return 0.0f;
    return nearestPoint(*this, position, nullptr).pathDistance;
}
