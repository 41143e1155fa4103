/*
 * Measures and prints a pair in which either waypoint may be missing: the distance needs both,
 * while the closest choice and the text cope with a gap.
 */
#include "waypoints/WaypointPair.h"

#include <stdexcept>

float WaypointPair::DistanceBetween() const {
    if (!Behind || !InFront)
        throw std::logic_error("WaypointPair::DistanceBetween: " + ToString() + " lacks a waypoint");
    return kb::Vector3::distance(Behind->Position, InFront->Position);
}

// Returns a reference to the pair's own member, so copy it if it must outlive the pair.
const std::shared_ptr<Waypoint>& WaypointPair::GetClosest(const kb::Vector3& position) const {
    if (!Behind) return InFront;
    if (!InFront) return Behind;
    const float behind = (Behind->Position - position).sqrMagnitude();
    const float inFront = (InFront->Position - position).sqrMagnitude();
    return behind < inFront ? Behind : InFront;
}

std::string WaypointPair::ToString() const {
    std::string s = "{";
    s += Behind ? std::to_string(Behind->Number) : "null";
    s += ';';
    s += InFront ? std::to_string(InFront->Number) : "null";
    s += '}';
    return s;
}
