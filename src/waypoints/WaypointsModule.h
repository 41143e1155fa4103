#pragma once
// The path of a spline: evenly spaced, linked waypoints with their path distances. Every SplineFormer owns one and
// resamples it whenever it rebuilds its meshes.
#include <memory>
#include <vector>

#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "waypoints/Waypoint.h"

class SplineFormer;

class WaypointsModule {
public:
    // Settings, stored with the spline.
    bool Enabled = false;
    int WaypointsNumber = 3;  // clamped to 2..100 on every recalculation
    // Offset of every waypoint in the path's own frame: x to the right, y up, z along the path.
    kb::Vector3 Shift;
    bool DrawPath = false;
    // Closes the path even when the spline is open.
    bool Loop = false;

    // Run-time state, rebuilt from the spline.
    std::vector<std::shared_ptr<Waypoint>> _waypoints;
    float _pathLength = 0.0f;  // a looped path includes the closing piece from the last waypoint to the first
    bool _loop = false;        // whether the latest recalculation made a looped path
    std::shared_ptr<Waypoint> _first;
    std::shared_ptr<Waypoint> _last;

    WaypointsModule() = default;
    // Waypoints link to each other; the module breaks those links when it lets them go.
    ~WaypointsModule();
    WaypointsModule(const WaypointsModule&) = delete;
    WaypointsModule& operator=(const WaypointsModule&) = delete;

    const std::vector<std::shared_ptr<Waypoint>>& Waypoints() const { return _waypoints; }
    float PathLength() const { return _pathLength; }

    // Rebuilds the whole path from the spline that owns the module.
    void RecalculateWaypoints(SplineFormer& splineFormer);

    static void describeFields(kb::FieldList<WaypointsModule>& f) {
        f.field("Enabled", &WaypointsModule::Enabled)
            .field("WaypointsNumber", &WaypointsModule::WaypointsNumber)
            .field("Shift", &WaypointsModule::Shift)
            .field("DrawPath", &WaypointsModule::DrawPath)
            .field("Loop", &WaypointsModule::Loop);
    }

private:
    // Fits the list to the sampled points, keeping the waypoint objects of the indices that remain.
    void UpdateWaypoints(const std::vector<kb::Vector3>& points);
    void dropFrom(size_t index);
};
