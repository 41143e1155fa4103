/*
 * Keeps a world's waypoint tables keyed by spline address, which is compared but never
 * dereferenced. An entry counts only while its lifeline is alive, so lookups hide a dead spline at
 * once, while the erasing waits for a publication.
 */
#include "waypoints/WaypointTables.h"

#include <iterator>

#include "platform/World.h"

WaypointTables& WaypointTables::of(kb::World& world) {
    if (WaypointTables* t = world.service<WaypointTables>()) return *t;
    auto made = std::make_shared<WaypointTables>();
    world.setService<WaypointTables>(made);
    return *made;
}

const WaypointTable* WaypointTables::find(const SplineFormer* spline) const {
    if (!spline) return nullptr;
    const auto it = tables_.find(spline);
    if (it == tables_.end() || !it->second.life || !it->second.life->alive) return nullptr;
    return &it->second.table;
}

const WaypointsModule* WaypointTables::path(const SplineFormer* spline) const {
    const WaypointTable* t = find(spline);
    return t ? t->path.get() : nullptr;
}

void WaypointTables::publish(const SplineFormer* spline, std::shared_ptr<kb::Lifeline> life, WaypointTable table) {
    // The tables of splines that are gone go with the first publication after them (a scene replaced).
    for (auto it = tables_.begin(); it != tables_.end();)
        it = it->second.life && it->second.life->alive ? std::next(it) : tables_.erase(it);
    // Overwrites a live spline's entry in place, so a table pointer from an earlier find then
    // reads the new path.
    tables_[spline] = Entry{std::move(life), std::move(table)};
}
