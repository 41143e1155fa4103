#pragma once
// Moves its object along the waypoint path of a spline at a signed speed, straight from waypoint to waypoint:
// towards Next for a speed above 0, towards Previous otherwise. The speed may change sign at any time and the
// rider turns round where it stands; on an open path it stops at the end, on a looped one it circles for ever.
// Only the position is set; orientation is left alone.
#include <memory>

#include "platform/Component.h"
#include "platform/Object.h"
#include "waypoints/Waypoint.h"

namespace kb {
template <class C>
class TypeBuilder;
}
class SplineFormer;
class WaypointsModule;

class WaypointRider : public kb::Component {
public:
    kb::Handle<::SplineFormer> _splineFormer;
    float _speed = 0.0f;  // path units per second; the sign is the direction
    // Start of the segment the rider is on, in its direction of travel; none while idle.
    std::shared_ptr<Waypoint> _currentWaypoint;
    // Covered part of the segment, 0 at the current waypoint and 1 at the next one in the direction of travel.
    float _partToNextNode = 0.0f;
    float _lastSpeed = 0.0f;  // the speed the previous update saw, to notice a reversal

    ::SplineFormer* SplineFormer() const { return _splineFormer.get(); }
    // Another spline (a destroyed one counts as none) is stored and the rider starts over on it.
    void SplineFormer(::SplineFormer* splineFormer);
    float Speed() const { return _speed; }
    void Speed(float speed) { _speed = speed; }
    // The far end of the current segment: Next when moving forwards, Previous otherwise; none while idle.
    Waypoint* NextWaypoint() const;

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(kb::TypeBuilder<WaypointRider>& t);

private:
    void Initialize();
    // The spline's path when it has one to ride (enabled, two waypoints at least); none otherwise.
    const WaypointsModule* usablePath() const;
    Waypoint* ahead(const Waypoint& w) const { return (_speed > 0.0f ? w.Next : w.Previous).get(); }
    // The covered part of the segment from `from` to `to` at the object's position (0 when it lies before it).
    float partAt(const Waypoint& from, const Waypoint& to) const;
};
