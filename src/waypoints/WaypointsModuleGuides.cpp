// The editor guides of a waypoint path: one arrow per segment, in the colour the caller set.
#include "platform/render/Guides.h"
#include "waypoints/WaypointsModule.h"

void WaypointsModule::DrawGizmos() const {
    if (!Enabled || !DrawPath) return;
    // An open path of 4 waypoints gives 3 arrows, a looped one 4, since its last Next is the
    // first.
    for (const auto& w : _waypoints)
        if (w->Next) DrawArrow(w->Position, w->Next->Position - w->Position, 0.25f, 20.0f);
}

void WaypointsModule::DrawArrow(const kb::Vector3& pos, const kb::Vector3& direction, float arrowHeadLength,
                                float arrowHeadAngle) {
    // The direction is the full offset, not a unit vector, so its length sets the shaft's.
    const kb::Vector3 tip = pos + direction;
    kb::Guides::line(pos, tip);
    const kb::Quaternion look = kb::Quaternion::lookRotation(direction);
    // For 20 degrees the yaws are 200 and 160, each 20 off straight back (180), before look turns
    // them to the shaft.
    const kb::Vector3 right =
        look * (kb::Quaternion::euler(0.0f, 180.0f + arrowHeadAngle, 0.0f) * kb::Vector3::forward());
    const kb::Vector3 left =
        look * (kb::Quaternion::euler(0.0f, 180.0f - arrowHeadAngle, 0.0f) * kb::Vector3::forward());
    kb::Guides::line(tip, tip + right * arrowHeadLength);
    kb::Guides::line(tip, tip + left * arrowHeadLength);
}
