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

// The index of the nearest waypoint in a window already checked for the path's kind; -1 when none.
int closestIndex(const WaypointsModule& m, const Vector3& position, int minIndex, int maxIndex) {
    const auto& list = m._waypoints;
    int best = -1;
    float bestDistance = FLT_MAX;
    for (int i = minIndex; i <= maxIndex; ++i) {
        const int k = m.NormalizeWaypointIndex(i);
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
    const int n = static_cast<int>(m._waypoints.size());
    if (n == 0) return -1;
    if (!m._loop) {
        minIndex = kb::math::clamp(minIndex, 0, n - 1);
        maxIndex = kb::math::clamp(maxIndex, 0, n - 1);
    }
    if (minIndex > maxIndex) return -1;
    return closestIndex(m, position, minIndex, maxIndex);
}

// The nearest path point, before the comparison with the previous answer. `behind` is the index of the pair's
// Behind; its Next is the pair's InFront.
struct Nearest {
    int closest = -1;
    int behind = -1;
    Vector3 closestPoint, projection, vectorToPath, pathDirection;
    float pathDistance = 0.0f, distanceToPath = 0.0f;
};

Nearest nearestPoint(const WaypointsModule& m, const Vector3& p, const Waypoint* previousClosest) {
    const auto& list = m._waypoints;
    const int n = static_cast<int>(list.size());
    Nearest r;
    r.closest = previousClosest ? windowedClosest(m, p, previousClosest->Number - 1, previousClosest->Number + 1)
                                : windowedClosest(m, p, 0, n - 1);
    const Waypoint& c = *list[static_cast<size_t>(r.closest)];

    // The closest waypoint itself, unless a segment around it comes strictly nearer.
    r.behind = r.closest;
    r.closestPoint = c.Position;
    r.vectorToPath = c.Position - p;
    r.distanceToPath = r.vectorToPath.magnitude();
    r.pathDistance = c.DistancePosition;
    r.pathDirection = c.Next ? c.Next->Position - c.Position : Vector3::zero();
    if (n < 2) return r;

    // The segment ending at the closest waypoint, the one starting there and the one after it.
    int first = r.closest - 1, last = r.closest + 1;
    if (!m._loop) {
        first = kb::math::clamp(first, 0, n - 2);
        last = kb::math::clamp(last, 0, n - 2);
    }
    for (int i = first; i <= last; ++i) {
        const int k = m.NormalizeWaypointIndex(i);
        const Waypoint& w = *list[static_cast<size_t>(k)];
        if (!w.Next) continue;
        const Vector3 seg = w.Next->Position - w.Position;
        const Vector3 rel = p - w.Position;
        const float segSqr = seg.sqrMagnitude();
        const Vector3 proj = segSqr == 0.0f ? Vector3::zero() : seg * Vector3::dot(rel, seg) / segSqr;
        if (proj.sqrMagnitude() > segSqr) continue;       // the foot lies beyond the segment's end
        if (Vector3::dot(proj, seg) < 0.0f) continue;     // or before its start
        const Vector3 toPath = proj - rel;
        const float d = toPath.magnitude();
        if (!(d < r.distanceToPath)) continue;
        r.behind = k;
        r.vectorToPath = toPath;
        r.closestPoint = w.Position + proj;
        r.pathDistance = w.DistancePosition + proj.magnitude();
        r.distanceToPath = d;
        r.pathDirection = seg;
        r.projection = proj;
    }
    return r;
}

// +1 when the pair moved from (.., 0) to (0, 1), -1 for the way back; by identity.
int loopIncrement(const WaypointsModule& m, const Waypoint* previousInFront, const Waypoint* inFront) {
    if (m._waypoints.size() < 2) return 0;
    const Waypoint* w0 = m._waypoints[0].get();
    const Waypoint* w1 = m._waypoints[1].get();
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
    const int n = static_cast<int>(_waypoints.size());
    if (n <= 0) return 0;
    if (_loop) {
        const int r = index % n;
        return r < 0 ? r + n : r;
    }
    return kb::math::clamp(index, 0, n - 1);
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
    const auto& behind = _waypoints[static_cast<size_t>(r.behind)];
    d.Waypoints = WaypointPair(behind, behind->Next);
    d.ClosestWaypoint = _waypoints[static_cast<size_t>(r.closest)];
    d.ClosestPoint = r.closestPoint;
    d.PathDistance = r.pathDistance;
    d.DistanceToPath = r.distanceToPath;
    d.Projection = r.projection;
    d.VectorToPath = r.vectorToPath;
    d.PathDirection = r.pathDirection;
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
    const auto& behind = _waypoints[static_cast<size_t>(r.behind)];
    const Waypoint* inFront = behind->Next.get();
    data.LoopIncrement = loopIncrement(*this, previousInFront, inFront);
    data.WrongWay = previousBehind && previousBehind == inFront;
    assign(data.Waypoints.Behind, behind);
    assign(data.Waypoints.InFront, behind->Next);
    assign(data.ClosestWaypoint, _waypoints[static_cast<size_t>(r.closest)]);
    data.ClosestPoint = r.closestPoint;
    data.PathDistance = r.pathDistance;
    data.DistanceToPath = r.distanceToPath;
    data.Projection = r.projection;
    data.VectorToPath = r.vectorToPath;
    data.PathDirection = r.pathDirection;
}

float WaypointsModule::GetDistanceAtPoint(const kb::Vector3& position) const {
    if (_waypoints.empty()) return 0.0f;
    return nearestPoint(*this, position, nullptr).pathDistance;
}
