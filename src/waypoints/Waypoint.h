#pragma once
// A sample of a path. Waypoints are shared by reference: riders, karts and the race map hold them between frames,
// and a resampling keeps each surviving waypoint object, so those references stay valid.
#include <memory>
#include <string>

#include "platform/Math.h"

class Waypoint {
public:
    kb::Vector3 Position;
    // The following waypoint: none at the end of an open path, the first one after the last of a looped path.
    std::shared_ptr<Waypoint> Next;
    // The preceding waypoint: none at the start of an open path, the last one before the first of a looped path.
    std::shared_ptr<Waypoint> Previous;
    // Path distance from the first waypoint, summed over the straight pieces between waypoints.
    float DistancePosition = 0.0f;
    // Index in the module's list.
    int Number = 0;

    std::string ToString() const { return std::to_string(Number); }
};
