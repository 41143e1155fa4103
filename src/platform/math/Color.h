/*
 * A plain colour value with named constants, scaling and blending. Channels are not clamped on
 * construction or scaling, so staying within 0..1 is up to the caller.
 */
#pragma once
// RGBA colours with float channels in 0..1.
#include "platform/math/MathUtil.h"

namespace kb {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Alpha is scaled as well: white times 0.5 is half transparent, not just grey.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // t clamped to 0..1.
    static Color lerp(const Color& x, const Color& y, float t) {
        t = math::clamp01(t);
        // Black to white at t = 0.25 gives 0.25 in r, g and b with alpha 1; t = 2 was clamped to 1
        // and gives y.
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};

}  // namespace kb
