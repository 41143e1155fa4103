/*
 * Builds the text of the physics components' log lines and tests the numbers they accept.
 */
#include "engine/physics/ComponentChecks.h"

#include <cmath>

#include "platform/GameObject.h"

namespace kb::engine {

std::string where(const Component& c) { return "\"" + c.gameObject().name() + "\": " + std::string(c.typeName()); }

std::string text(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Zero passes; NaN and both infinities fail.
bool finiteNonNegative(float v) { return std::isfinite(v) && v >= 0.0f; }

}  // namespace kb::engine
