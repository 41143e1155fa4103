#pragma once
// Where the waypoint path passes nearest to a position: the segment, the nearest point and its path distance,
// and, against the previous answer for the same object, whether it crossed waypoint 0 or went the wrong way.
// A value: trackers keep the last answer in a field and hand it back with the next query.
#include <string>

#include "platform/Math.h"
#include "waypoints/Waypoint.h"
#include "waypoints/WaypointPair.h"

class PathIntersectionData {
public:
    WaypointPair Waypoints;                     // the segment of the nearest point (or closest waypoint, its Next)
    std::shared_ptr<Waypoint> ClosestWaypoint;  // nearest waypoint within the search window
    kb::Vector3 ClosestPoint;
    float PathDistance = 0.0f;    // path distance of ClosestPoint from waypoint 0
    float DistanceToPath = 0.0f;  // from the position to ClosestPoint
    kb::Vector3 Projection;       // ClosestPoint - Behind's position on the winning segment
    kb::Vector3 VectorToPath;     // ClosestPoint - the position
    int LoopIncrement = 0;        // +1 / -1 when waypoint 0 was crossed forwards / backwards
    bool WrongWay = false;        // moved backwards past a waypoint since the previous answer
    kb::Vector3 PathDirection;    // InFront - Behind of the winning segment, not normalised

    PathIntersectionData() = default;
    PathIntersectionData(WaypointPair waypoints, std::shared_ptr<Waypoint> closestWaypoint,
                         const kb::Vector3& closestPoint, float pathDistance, float distanceToPath,
                         const kb::Vector3& projection, const kb::Vector3& pathDirection,
                         const kb::Vector3& vectorToPath, int loopIncrement, bool wrongWay)
        : Waypoints(std::move(waypoints)),
          ClosestWaypoint(std::move(closestWaypoint)),
          ClosestPoint(closestPoint),
          PathDistance(pathDistance),
          DistanceToPath(distanceToPath),
          Projection(projection),
          VectorToPath(vectorToPath),
          LoopIncrement(loopIncrement),
          WrongWay(wrongWay),
          PathDirection(pathDirection) {}

    // Seven lines: "Waypoints:{3;4}", "ClosestWaypoint:3", "PathDistance:12.50", "DistanceToPath:0.75",
    // "Projection:(1.0, 0.0, 2.5)", "VectorToPath:(...)", "PathDirection:(...)" (no line break after the last).
    std::string ToString() const;
};

namespace pathtext {
// Fixed-point text with `decimals` decimals, halves rounded away from zero ("F2" / "F1" of the invariant culture).
std::string fixed(float value, int decimals);
// "(x, y, z)" with one decimal each.
std::string vector(const kb::Vector3& v);
}  // namespace pathtext
