/*
 * Builds one driver's controls from the keys, splitting a signed axis into two pedals: -0.4 gives
 * throttleForward 0 and throttleReverse 0.4.
 */
#include "platform/DriveInput.h"

#include <algorithm>

#include "platform/Input.h"

namespace kb {

DriveInput DriveInput::fromKeys(const Input& in) {
    DriveInput d;
    const float v = in.axis("Vertical");
    d.throttleForward = std::max(0.0f, v);
    d.throttleReverse = std::max(0.0f, -v);
    d.steerInput = in.axis("Horizontal");
    d.handBrakeHeld = in.key(Key::Space);
    d.boostHeld = in.key(Key::LeftShift);
    return d;
}

}  // namespace kb
