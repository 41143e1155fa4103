/*
 * Each frame turns the target's last recorded nearest point into a path distance, adds the shift
 * and moves the object to the point found there; without a path, target or waypoints it stays put.
 */
#include "waypoints/demos/Follower.h"

#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"  // the scene's reference to the spline is described by its type
#include "waypoints/WaypointTables.h"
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
    const WaypointsModule* path = WaypointTables::of(world()).path(_splineFormer.get());
    const PathIntersectionDataChecker* target = _target.get();
    if (!path || !target) return;
    const WaypointsModule& module = *path;
    if (module.Waypoints().empty()) return;  // no path to stand on
    // With the target's point at distance 12 and a shift of -3 the object goes to 9. The sum is
    // passed on unclamped.
    const float d = module.GetDistanceAtPoint(target->ClosestPoint());
    transform().setPosition(module.GetPointAtDistance(d + _shift));
}

}  // namespace Curvewright::Demos::Scripts
