/*
 * Measures angles between vectors and moves, limits or swings them. Slerp treats length and
 * direction separately, turning the direction with a quaternion. That is why it is defined here:
 * Quaternion.h itself includes Vector.h.
 */
#include "platform/math/Vector.h"

#include "platform/math/Quaternion.h"

namespace kb {

float Vector3::angle(const Vector3& a, const Vector3& b) {
    const float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos returns NaN.
    return std::acos(math::clamp(dot(a, b) / denom, -1.0f, 1.0f)) * math::Rad2Deg;
}

float Vector3::signedAngle(const Vector3& a, const Vector3& b, const Vector3& axis) {
    const float unsignedAngle = angle(a, b);
    return dot(axis, cross(a, b)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

Vector3 Vector3::slerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    const float la = a.magnitude(), lb = b.magnitude();
    if (la < 1e-6f || lb < 1e-6f) return lerpUnclamped(a, b, t);
    const Vector3 ua = a / la, ub = b / lb;
    const float length = la + (lb - la) * t;
    const float d = math::clamp(dot(ua, ub), -1.0f, 1.0f);
    // Nearly parallel directions give an unreliable rotation axis, so they are blended linearly
    // and renormalised.
    if (d > 0.9995f) return lerpUnclamped(ua, ub, t).normalized() * length;
    Vector3 axis = cross(ua, ub);
    if (axis.sqrMagnitude() < 1e-12f) {
        // Opposite directions: turn about any perpendicular axis.
        axis = cross(ua, Vector3::up());
        if (axis.sqrMagnitude() < 1e-6f) axis = cross(ua, Vector3::right());
    }
    const float theta = std::acos(d) * math::Rad2Deg;
    return (Quaternion::angleAxis(theta * t, axis) * ua) * length;
}

Vector3 Vector3::slerp(const Vector3& a, const Vector3& b, float t) { return slerpUnclamped(a, b, math::clamp01(t)); }

Vector3 Vector3::moveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 d = target - current;
    const float m = d.magnitude();
    // The zero test matters when maxDelta is negative, where the first test fails and d / m would
    // divide by zero.
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
}

Vector3 Vector3::clampMagnitude(const Vector3& v, float maxLength) {
    const float m2 = v.sqrMagnitude();
    // maxLength must not be negative: the squared test ignores its sign, but this scaling would
    // reverse v.
    if (m2 > maxLength * maxLength) return v / std::sqrt(m2) * maxLength;
    return v;
}

}  // namespace kb
