#pragma once
// Paths with exactly known waypoints for the path tests: a module's list is filled the way a recalculation leaves
// it (links, distances, numbers, first/last, loop flag and length), so the queries can be checked to the digit.
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "waypoints/PathIntersectionData.h"
#include "waypoints/WaypointPair.h"
#include "waypoints/WaypointsModule.h"

namespace pathtest {

// Keeps the waypoint objects that exist (as a recalculation does) and relinks them; the module is enabled with
// as many waypoints asked for as it is given.
inline void setPath(WaypointsModule& m, const std::vector<kb::Vector3>& points, bool loop) {
    m.Enabled = true;
    m.WaypointsNumber = static_cast<int>(points.size());
    m.SetPath(points, loop);
}

// Waypoints every `spacing` units along world +x from the origin.
inline std::vector<kb::Vector3> straight(int count, float spacing = 10.0f) {
    std::vector<kb::Vector3> p;
    for (int i = 0; i < count; ++i) p.push_back({spacing * static_cast<float>(i), 0.0f, 0.0f});
    return p;
}

// A ring of `count` waypoints of the given radius round the origin, anticlockwise seen from above.
inline std::vector<kb::Vector3> ring(int count, float radius) {
    std::vector<kb::Vector3> p;
    for (int i = 0; i < count; ++i) {
        const float a = 2.0f * kb::math::Pi * static_cast<float>(i) / static_cast<float>(count);
        p.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
    }
    return p;
}

inline std::string text(const std::shared_ptr<Waypoint>& w) { return w ? std::to_string(w->Number) : "null"; }

}  // namespace pathtest
