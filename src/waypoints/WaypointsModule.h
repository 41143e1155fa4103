#pragma once
// The path of a spline: evenly spaced, linked waypoints with their path distances. Every SplineFormer owns one and
// resamples it whenever it rebuilds its meshes.
#include <memory>
#include <vector>

#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "waypoints/Waypoint.h"

class Curve;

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

    WaypointsModule() = default;
    // Waypoints link to each other; the module breaks those links when it lets them go.
    ~WaypointsModule();
    WaypointsModule(const WaypointsModule&) = delete;
    WaypointsModule& operator=(const WaypointsModule&) = delete;

    const std::vector<std::shared_ptr<Waypoint>>& Waypoints() const { return _waypoints; }
    float PathLength() const { return _pathLength; }
    // Whether the latest recalculation made a looped path (what the queries go by, not the Loop setting).
    bool Looped() const { return _loop; }
    // The first and last waypoint as the latest recalculation left them.
    const std::shared_ptr<Waypoint>& First() const { return _first; }
    const std::shared_ptr<Waypoint>& Last() const { return _last; }

    // Rebuilds the whole path from a spline's curve (a closed curve makes a looped path). The spline that owns
    // the module hands it its curve with every rebuild.
    void RecalculateWaypoints(const Curve& curve);
    // The path through `points` as they are, linked, numbered and measured as a recalculation leaves its
    // waypoints (no sampling, no shift; an empty list leaves no first or last): a path of a tool's own, or one
    // known to the digit. The settings stay as they are.
    void SetPath(const std::vector<kb::Vector3>& points, bool loop);

    static void describeFields(kb::FieldList<WaypointsModule>& f) {
        f.field("Enabled", &WaypointsModule::Enabled)
            .field("WaypointsNumber", &WaypointsModule::WaypointsNumber)
            .field("Shift", &WaypointsModule::Shift)
            .field("DrawPath", &WaypointsModule::DrawPath)
            .field("Loop", &WaypointsModule::Loop);
    }

private:
    // Run-time state, rebuilt from the spline.
    std::vector<std::shared_ptr<Waypoint>> _waypoints;
    float _pathLength = 0.0f;  // a looped path includes the closing piece from the last waypoint to the first
    bool _loop = false;        // whether the latest recalculation made a looped path
    std::shared_ptr<Waypoint> _first;
    std::shared_ptr<Waypoint> _last;

    // Fits the list to the sampled points, keeping the waypoint objects of the indices that remain.
    void UpdateWaypoints(const std::vector<kb::Vector3>& points);
    void dropFrom(size_t index);
    // After UpdateWaypoints of a list that is not empty: the first and last waypoint, linked to each other on a
    // looped path and to nothing on an open one.
    void linkEnds();
    // Each waypoint's path distance, and the path's length.
    void measure();

    // ------------------------------------------------------------------------------------------------------------
    // Path queries and path intersection (WaypointsModuleQueries.cpp). The pair and record types are in
    // waypoints/WaypointPair.h and waypoints/PathIntersectionData.h, which callers include. The queries read only
    // the list, `_loop` and `_pathLength` as the latest recalculation left them: a looped path wraps indices and
    // distances, an open one clamps them. None of them allocates.
public:
    // The nearest waypoint within the index window [minIndex, maxIndex] (clamped on an open path, wrapped on a
    // looped one); the first met wins a tie. None for an empty path or an empty window.
    std::shared_ptr<Waypoint> GetClosestWaypoint(const kb::Vector3& position, int minIndex, int maxIndex) const;
    std::shared_ptr<Waypoint> GetClosestWaypoint(const kb::Vector3& position) const;
    template <class TransformT, class = decltype(std::declval<const TransformT&>().position())>
    std::shared_ptr<Waypoint> GetClosestWaypoint(const TransformT& transform) const {
        return GetClosestWaypoint(transform.position());
    }
    // A valid index: wrapped on a looped path, clamped on an open one.
    int NormalizeWaypointIndex(int index) const;
    // The waypoints around a path distance (one equal to a waypoint's distance has that waypoint Behind), and
    // around a fraction of the path length.
    class WaypointPair GetWaypointsAtDistance(float distancePosition) const;
    class WaypointPair GetWaypointsAtPart(float part) const;
    // The path point at a distance, between the waypoints around it; zero for an empty path.
    kb::Vector3 GetPointAtDistance(float distancePosition) const;

    // The path point nearest to `position`. With a previous closest waypoint only the three waypoints around it
    // and the segments they touch are searched (constant time); the previous pair gives the lap increment and the
    // wrong-way flag. The default record for an empty path.
    class PathIntersectionData GetPathIntersectionData(const kb::Vector3& position,
                                                       const std::shared_ptr<Waypoint>& previousClosestWaypoint,
                                                       const class WaypointPair& previousWaypointPair) const;
    class PathIntersectionData GetPathIntersectionData(const kb::Vector3& position,
                                                       const class PathIntersectionData& previousData) const;
    // data = GetPathIntersectionData(position, data), in place: a tracker's per-frame step, which touches no
    // reference count while the object stays on the same segment.
    void UpdatePathIntersectionData(const kb::Vector3& position, class PathIntersectionData& data) const;
    // The path distance of the nearest path point, from a search of the whole path.
    float GetDistanceAtPoint(const kb::Vector3& position) const;

private:
    float NormalizeDistancePosition(float distancePosition) const;

    // ------------------------------------------------------------------------------------------------------------
    // Editor guides of the path (WaypointsModuleGuides.cpp).
public:
    // The path as arrows in the current guide colour, one per waypoint with a Next; only when the module is
    // enabled and DrawPath is set.
    void DrawGizmos() const;

private:
    // A line from `pos` along `direction`, and two head lines back from its tip, splayed by the head angle.
    static void DrawArrow(const kb::Vector3& pos, const kb::Vector3& direction, float arrowHeadLength,
                          float arrowHeadAngle);
};
