#include "waypoints/WaypointRider.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"  // the scene's reference to the spline is described by its type
#include "waypoints/WaypointTables.h"
#include "waypoints/WaypointsModule.h"

void WaypointRider::describe(kb::TypeBuilder<WaypointRider>& t) {
    t.field("_splineFormer", &WaypointRider::_splineFormer).field("_speed", &WaypointRider::_speed);
}

void WaypointRider::SplineFormer(::SplineFormer* splineFormer) {
    if (splineFormer == _splineFormer.get()) return;
    _splineFormer = splineFormer;
    Initialize();
}

Waypoint* WaypointRider::NextWaypoint() const { return _currentWaypoint ? ahead(*_currentWaypoint) : nullptr; }

const WaypointsModule* WaypointRider::usablePath() const {
    const WaypointsModule* path = WaypointTables::of(world()).path(_splineFormer.get());
    return path && path->Enabled && path->WaypointsNumber >= 2 ? path : nullptr;
}

float WaypointRider::partAt(const Waypoint& from, const Waypoint& to) const {
    const kb::Vector3 seg = to.Position - from.Position;
    const kb::Vector3 proj = kb::Vector3::project(transform().position() - from.Position, seg);
    return kb::Vector3::dot(proj, seg) > 0.0f ? proj.magnitude() / seg.magnitude() : 0.0f;
}

void WaypointRider::Initialize() {
    _currentWaypoint.reset();
    // A fraction left from another spline would place the object somewhere else on this one.
    _partToNextNode = 0.0f;
    // The fraction below is measured in the direction of the current speed, so the first update is no reversal.
    _lastSpeed = _speed;
    const WaypointsModule* path = usablePath();
    if (!path) return;
    _currentWaypoint = path->GetClosestWaypoint(transform());
    if (!_currentWaypoint) return;
    if (const Waypoint* next = ahead(*_currentWaypoint)) _partToNextNode = partAt(*_currentWaypoint, *next);
}

void WaypointRider::onFirstFrame() { Initialize(); }

void WaypointRider::onFrame() {
    const WaypointsModule* path = usablePath();
    if (!path || !_currentWaypoint) return;

    if ((_speed > 0.0f) != (_lastSpeed > 0.0f)) {
        // The same place seen from the other end of the segment. Without that other end (the end of an open
        // path) the place is measured along the segment the rider turns onto.
        const Waypoint& current = *_currentWaypoint;
        const std::shared_ptr<Waypoint>& farEnd = _speed > 0.0f ? current.Previous : current.Next;
        if (farEnd) {
            _currentWaypoint = std::shared_ptr<Waypoint>(farEnd);
            _partToNextNode = 1.0f - _partToNextNode;
        } else if (const Waypoint* next = ahead(current)) {
            _partToNextNode = partAt(current, *next);
        }
    }
    _lastSpeed = _speed;

    const Waypoint* current = _currentWaypoint.get();
    const Waypoint* next = ahead(*current);
    if (!next) return;  // the end of an open path

    kb::Vector3 seg = next->Position - current->Position;
    const float length = seg.magnitude();
    const float advance = std::fabs(_speed) * world().time().deltaTime();
    float part = _partToNextNode;
    if (length > 0.0f)
        part += advance / length;
    else if (advance > 0.0f)
        part = std::nextafter(std::max(part, 1.0f), 2.0f);  // nothing to cover: crossed
    if (!std::isfinite(part)) return;

    // Whole laps of a looped path bring the rider back to the same waypoint with the fraction lowered by the
    // number of waypoints; skipping them keeps the loop below short (and finite where f - 1 == f).
    const float n = static_cast<float>(path->Waypoints().size());
    if (path->Looped() && n > 0.0f && part > n + 1.0f) part = 1.0f + std::fmod(part - 1.0f, n);

    while (part > 1.0f) {
        _currentWaypoint = std::shared_ptr<Waypoint>(_speed > 0.0f ? current->Next : current->Previous);
        current = _currentWaypoint.get();
        next = ahead(*current);
        if (!next) {
            _partToNextNode = 1.0f;
            return;
        }
        seg = next->Position - current->Position;
        part -= 1.0f;
    }
    _partToNextNode = part;
    transform().setPosition(current->Position + seg * part);
}
