#pragma once
// Two waypoints bracketing a place on the path: the one at or before it and the one after it. A small value,
// copied rather than shared; the waypoints themselves are shared with the module.
#include <memory>
#include <string>

#include "platform/Math.h"
#include "waypoints/Waypoint.h"

class WaypointPair {
public:
    std::shared_ptr<Waypoint> Behind;   // at or before the place of interest
    std::shared_ptr<Waypoint> InFront;  // after it; Behind->Next when both come from the path queries

    WaypointPair() = default;
    WaypointPair(std::shared_ptr<Waypoint> behind, std::shared_ptr<Waypoint> inFront)
        : Behind(std::move(behind)), InFront(std::move(inFront)) {}

    // Straight distance between the two; std::logic_error when either is missing.
    float DistanceBetween() const;
    // The nearer of the two (InFront on a tie), or the one that is set; none when both are missing.
    const std::shared_ptr<Waypoint>& GetClosest(const kb::Vector3& position) const;
    // "{3;4}", "{7;null}", "{null;null}".
    std::string ToString() const;
};
