#include "waypoints/PathIntersectionData.h"

#include <cmath>
#include <cstdio>

namespace pathtext {

std::string fixed(float value, int decimals) {
    char buf[64];
    // printf rounds an exact half to even; the record's text rounds it away from zero. A float times 10 or 100
    // is exact in double, so an exact half is detected exactly.
    const double scale = std::pow(10.0, decimals);
    const double scaled = static_cast<double>(value) * scale;
    const double below = std::floor(scaled);
    if (scaled - below == 0.5) {
        const double away = scaled > 0.0 ? below + 1.0 : below;
        std::snprintf(buf, sizeof buf, "%.*f", decimals, away / scale);
    } else {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
    }
    return buf;
}

std::string vector(const kb::Vector3& v) {
    return "(" + fixed(v.x, 1) + ", " + fixed(v.y, 1) + ", " + fixed(v.z, 1) + ")";
}

}  // namespace pathtext

std::string PathIntersectionData::ToString() const {
    std::string s;
    s += "Waypoints:" + Waypoints.ToString() + "\n";
    s += "ClosestWaypoint:" + (ClosestWaypoint ? std::to_string(ClosestWaypoint->Number) : std::string("null")) + "\n";
    s += "PathDistance:" + pathtext::fixed(PathDistance, 2) + "\n";
    s += "DistanceToPath:" + pathtext::fixed(DistanceToPath, 2) + "\n";
    s += "Projection:" + pathtext::vector(Projection) + "\n";
    s += "VectorToPath:" + pathtext::vector(VectorToPath) + "\n";
    s += "PathDirection:" + pathtext::vector(PathDirection);
    return s;
}
