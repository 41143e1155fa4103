#include "waypoints/WaypointsModule.h"

#include <algorithm>

#include "spline/Curve.h"

WaypointsModule::~WaypointsModule() { dropFrom(0); }

void WaypointsModule::dropFrom(size_t index) {
    // A dropped waypoint lets go of its neighbours, so that rings of links do not keep each other alive; whoever
    // still holds one keeps a valid waypoint without links.
    for (size_t i = index; i < _waypoints.size(); ++i) {
        _waypoints[i]->Next.reset();
        _waypoints[i]->Previous.reset();
    }
    if (index < _waypoints.size())
        _waypoints.erase(_waypoints.begin() + static_cast<std::ptrdiff_t>(index), _waypoints.end());
}

void WaypointsModule::RecalculateWaypoints(const Curve& curve) {
    if (!Enabled) {
        dropFrom(0);
        return;
    }
    WaypointsNumber = std::clamp(WaypointsNumber, 2, 100);
    _loop = curve.loop || Loop;
    std::vector<kb::Vector3> points = curve.sample(_loop ? WaypointsNumber + 1 : WaypointsNumber);
    // The extra point of a looped path is its end: on a closed spline the start again, on an open one the end
    // point that the closing piece replaces.
    if (_loop) points.pop_back();
    UpdateWaypoints(points);
    if (_waypoints.empty()) return;
    linkEnds();

    // All shifts from the unshifted positions first, then applied.
    std::vector<kb::Vector3> shifts(_waypoints.size());
    for (size_t i = 0; i < _waypoints.size(); ++i) {
        const Waypoint& w = *_waypoints[i];
        kb::Vector3 direction;
        if (w.Next)
            direction = w.Next->Position - w.Position;
        else if (w.Previous)
            direction = w.Position - w.Previous->Position;
        else
            continue;
        shifts[i] = kb::Quaternion::lookRotation(direction, kb::Vector3::up()) * Shift;
    }
    for (size_t i = 0; i < _waypoints.size(); ++i) {
        _waypoints[i]->Position += shifts[i];
        _waypoints[i]->Number = static_cast<int>(i);
    }
    measure();
}

void WaypointsModule::SetPath(const std::vector<kb::Vector3>& points, bool loop) {
    _loop = loop;
    UpdateWaypoints(points);
    if (_waypoints.empty()) {
        _first.reset();
        _last.reset();
        _pathLength = 0.0f;
        return;
    }
    linkEnds();
    for (size_t i = 0; i < _waypoints.size(); ++i) _waypoints[i]->Number = static_cast<int>(i);
    measure();
}

void WaypointsModule::linkEnds() {
    _first = _waypoints.front();
    _last = _waypoints.back();
    if (_loop) {
        _first->Previous = _last;
        _last->Next = _first;
    } else {
        _first->Previous.reset();
        _last->Next.reset();
    }
}

void WaypointsModule::measure() {
    _pathLength = 0.0f;
    for (const auto& w : _waypoints) {
        w->DistancePosition = _pathLength;
        if (!w->Next) break;
        _pathLength += kb::Vector3::distance(w->Position, w->Next->Position);
    }
}

void WaypointsModule::UpdateWaypoints(const std::vector<kb::Vector3>& points) {
    if (points.size() < _waypoints.size()) dropFrom(points.size());
    while (_waypoints.size() < points.size()) _waypoints.push_back(std::make_shared<Waypoint>());
    const size_t n = _waypoints.size();
    for (size_t i = 0; i < n; ++i) {
        Waypoint& w = *_waypoints[i];
        w.Position = points[i];
        if (i + 1 < n) w.Next = _waypoints[i + 1];
        if (i > 0) w.Previous = _waypoints[i - 1];
    }
}
