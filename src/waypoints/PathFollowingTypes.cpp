// Registration of the path-following component types: the rider and the toolkit's demonstration components.
#include "platform/TypeRegistry.h"
#include "waypoints/WaypointRider.h"
#include "waypoints/demos/Follower.h"
#include "waypoints/demos/KartScript.h"
#include "waypoints/demos/PathIntersectionDataChecker.h"
#include "waypoints/demos/WaypointMap.h"

namespace {
void registerPathFollowingTypes(kb::TypeRegistry& r) {
    using namespace Curvewright::Demos::Scripts;
    r.add<WaypointRider>("WaypointRider");
    r.add<PathIntersectionDataChecker>("PathIntersectionDataChecker");
    r.add<WaypointMap>("WaypointMap");
    r.add<Follower>("Follower");
    r.add<KartScript>("KartScript");
}
}  // namespace
KB_REGISTER_TYPES(registerPathFollowingTypes)
