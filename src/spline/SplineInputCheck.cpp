/*
 * Looks through a spline's nodes for world positions too large, or NaN, to give meaningful
 * results, and returns one message for each such node; it reports and changes nothing.
 */
#include "spline/SplineInputCheck.h"

#include <cmath>
#include <sstream>

#include "platform/GameObject.h"
#include "spline/SplineFormer.h"
#include "spline/SplineNode.h"

namespace {

std::string nodeName(const SplineNode& node) { return "\"" + node.gameObject().name() + "\""; }

// The limit itself passes, on either side of zero: 1000000 is within reach, infinity is not.
bool withinReach(const kb::Vector3& p) {
    for (float v : {p.x, p.y, p.z})
        if (!(std::fabs(v) <= kMaxSplineCoordinate)) return false;  // NaN fails too
    return true;
}

}  // namespace

SplineInputProblems checkSplineInput(const SplineFormer& spline) {
    SplineInputProblems out;
    const auto& nodes = spline.Nodes;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const SplineNode* node = nodes[i].get();
        if (!node) continue;  // dropped by the repair, with its own log line
        const std::string at = "Nodes[" + std::to_string(i) + "] (node " + nodeName(*node) + ")";
        const kb::Vector3 p = node->transform().position();
        if (!withinReach(p)) {
            std::ostringstream where;
            where << "(" << p.x << ", " << p.y << ", " << p.z << ")";
            // Cast to int so that the limit prints as 1000000 and not 1000000.000000.
            out.errors.push_back(at + " lies at " + where.str() + ", beyond " +
                                 std::to_string(static_cast<int>(kMaxSplineCoordinate)) + " units on an axis");
        }
    }
    return out;
}
