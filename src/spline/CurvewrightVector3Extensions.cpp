/*
 * Evaluates cubic Bezier points and turns an offset along a segment into a 0..1 fraction.
 */
#include "spline/CurvewrightVector3Extensions.h"

kb::Vector3 CurvewrightVector3Extensions::Bezier(const kb::Vector3& p0, const kb::Vector3& p1, const kb::Vector3& p2,
                                                 const kb::Vector3& p3, float t) {
    // At t = 0.5 the four weights are 0.125, 0.375, 0.375 and 0.125.
    t = kb::math::clamp01(t);
    const float u = 1.0f - t;
    const float uu = u * u;
    const float tt = t * t;
    return p0 * (uu * u) + p1 * (3.0f * uu * t) + p2 * (3.0f * u * tt) + p3 * (tt * t);
}

float CurvewrightVector3Extensions::InverseLerp(const kb::Vector3& from, const kb::Vector3& to,
                                                const kb::Vector3& projected) {
    const float length = (to - from).magnitude();
    // Avoids dividing by zero; otherwise an offset of length 4 on a segment of length 10 gives
    // 0.4.
    if (length == 0.0f) return 0.0f;
    return kb::math::clamp01(projected.magnitude() / length);
}
