#pragma once
// What the physics components share when they check a value set from code: the text of their log lines.
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace kb::engine {

// "Name": TypeName, the start of a component's log line.
std::string where(const Component& c);
// (x, y, z), for a refused vector in a log line.
std::string text(const Vector3& v);
bool finiteNonNegative(float v);

}  // namespace kb::engine
