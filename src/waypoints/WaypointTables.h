#pragma once
// The waypoint table of each spline of a world: the path a spline samples from its curve, with what a driver
// steers by besides. A spline publishes its table with every rebuild; path followers, the race map and the
// autopilot look a spline's table up here and read nothing of the spline itself (a spline is only the key).
#include <memory>
#include <unordered_map>

#include "platform/Object.h"

namespace kb {
class World;
}
class SplineFormer;
class WaypointsModule;

struct WaypointTable {
    std::shared_ptr<const WaypointsModule> path;  // the waypoints and their queries
    bool closed = false;                          // the spline's curve is a loop
    bool rollerCoaster = false;                   // lofted for loops and wall rides (RollerCoasterFix)
};

class WaypointTables {
public:
    // The world's tables, made on first use.
    static WaypointTables& of(kb::World& world);

    // A spline's table as of its latest rebuild; none for a spline that published none or is gone, and for none.
    const WaypointTable* find(const SplineFormer* spline) const;
    // The path of a spline's table; none as find gives none.
    const WaypointsModule* path(const SplineFormer* spline) const;

    // Called by the spline (with the lifeline of its component, so that a destroyed spline's table reads as none).
    void publish(const SplineFormer* spline, std::shared_ptr<kb::Lifeline> life, WaypointTable table);

private:
    struct Entry {
        std::shared_ptr<kb::Lifeline> life;
        WaypointTable table;
    };
    std::unordered_map<const SplineFormer*, Entry> tables_;
};
