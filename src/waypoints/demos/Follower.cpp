/*
 * Turns the target's last recorded nearest point into a path distance each frame, adds _shift and
 * moves the object to the path point at that sum, so it relies on the target keeping its record
 * current.
 */
#include "waypoints/demos/Follower.h"

#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "spline/SplineFormer.h"
#include "waypoints/WaypointsModule.h"
#include "waypoints/demos/PathIntersectionDataChecker.h"

namespace Curvewright::Demos::Scripts {

void Follower::describe(kb::TypeBuilder<Follower>& t) {
    t.field("_splineFormer", &Follower::_splineFormer)
        .field("_target", &Follower::_target)
        .field("_shift", &Follower::_shift)
        .runsWhileEditing();
}

void Follower::onFrame() {
    const SplineFormer* spline = _splineFormer.get();
    const PathIntersectionDataChecker* target = _target.get();
    // Without a spline, target or module the object simply stays where it is.
    if (!spline || !target || !spline->WaypointsModule) return;
    const WaypointsModule& module = *spline->WaypointsModule;
    if (module.Waypoints().empty()) return;  // no path to stand on
    const float d = module.GetDistanceAtPoint(target->ClosestPoint());
    transform().setPosition(module.GetPointAtDistance(d + _shift));
}

}  // namespace Curvewright::Demos::Scripts
