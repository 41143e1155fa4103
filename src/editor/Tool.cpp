/*
 * Draws a ring as 32 straight guide lines in the plane of the view's right and up axes, each
 * starting where the last ended, so it closes on its first point.
 */
#include "editor/Tool.h"

#include <cmath>

#include "platform/render/Guides.h"

namespace kb::editor {

void drawRing(const Transform& view, const Vector3& center, float radius, const Color& colour) {
    constexpr int kSegments = 32;
    const Vector3 x = view.right() * radius, y = view.up() * radius;
    Vector3 prev = center + x;
    for (int i = 1; i <= kSegments; ++i) {
        const float a = static_cast<float>(i) / kSegments * 2.0f * math::Pi;
        const Vector3 p = center + x * std::cos(a) + y * std::sin(a);
        Guides::line(prev, p, colour);
        prev = p;
    }
}

}  // namespace kb::editor
