/*
 * Creates rotations from angles, axes and directions, converts them back to Euler angles and
 * blends between them. Angles are degrees at the public methods and radians inside. Inputs that
 * define no rotation, such as a zero axis or direction, fall back to identity. The interpolation
 * methods end in normalized(), since a weighted sum of unit quaternions is generally shorter than
 * 1, and rotateTowards gets its step from angle() and slerpUnclamped().
 */
#include "platform/math/Quaternion.h"

#include <cmath>

namespace kb {

Quaternion Quaternion::normalized() const {
    const float m = std::sqrt(dot(*this, *this));
    if (m < math::Epsilon) return identity();
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::inverse(const Quaternion& q) {
    const float n = dot(q, q);
    // n is the squared length, so this cut-off differs from the one in normalized(), which tests
    // the length itself.
    if (n < math::Epsilon) return identity();
    // Conjugate divided by squared length: (0, 0, 0, 2) has n = 4 and gives w = 0.5. For a unit
    // quaternion this is just the conjugate.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::angleAxis(float degrees, const Vector3& axis) {
    const Vector3 a = axis.normalized();
    if (a.sqrMagnitude() == 0.0f) return identity();
    // A quaternion holds half the angle: 90 degrees about up becomes roughly (0, 0.707, 0, 0.707).
    const float half = degrees * math::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quaternion Quaternion::euler(float pitchX, float yawY, float rollZ) {
    // The rightmost factor acts first, and eulerAngles() relies on exactly this order; change both
    // together.
    return angleAxis(yawY, Vector3::up()) * angleAxis(pitchX, Vector3::right()) * angleAxis(rollZ, Vector3::forward());
}

namespace {
float wrap360(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 below.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which would break the half-open
    // range.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

// Rotation matrix of a unit quaternion, m[row][col].
void toMatrix(const Quaternion& q, float m[3][3]) {
    // These formulas hold for unit length only, hence the normalized() call in eulerAngles().
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    m[0][0] = 1 - 2 * (yy + zz);
    m[0][1] = 2 * (xy - wz);
    m[0][2] = 2 * (xz + wy);
    m[1][0] = 2 * (xy + wz);
    m[1][1] = 1 - 2 * (xx + zz);
    m[1][2] = 2 * (yz - wx);
    m[2][0] = 2 * (xz - wy);
    m[2][1] = 2 * (yz + wx);
    m[2][2] = 1 - 2 * (xx + yy);
}

// Expects perpendicular unit axes. Each branch takes a root for a component that is safely large
// and divides by four times it, so s stays away from zero. A half turn about y has trace -1 and
// m11 = 1, so the y branch runs: s = 4 and y = 1.
Quaternion fromBasis(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis) {
    // Columns are the rotated axes.
    const float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
    const float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
    const float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    float m[3][3];
    toMatrix(normalized(), m);
    // For q = Ry * Rx * Rz: m[1][2] = -sin(x), m[0][2] = sin(y)cos(x), m[2][2] = cos(y)cos(x),
    // m[1][0] = cos(x)sin(z), m[1][1] = cos(x)cos(z).
    const float sx = math::clamp(-m[1][2], -1.0f, 1.0f);
    float ex = std::asin(sx), ey, ez;
    // Within about 0.26 degrees of vertical, cos(x) is nearly 0 and both atan2 calls would work on
    // rounding noise.
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(m[0][2], m[2][2]);
        ez = std::atan2(m[1][0], m[1][1]);
    } else {
        // Looking straight up or down: roll folds into yaw.
        ey = std::atan2(-m[2][0], m[0][0]);
        ez = 0.0f;
    }
    return {wrap360(ex * math::Rad2Deg), wrap360(ey * math::Rad2Deg), wrap360(ez * math::Rad2Deg)};
}

Quaternion Quaternion::fromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 f = from.normalized(), t = to.normalized();
    if (f.sqrMagnitude() == 0.0f || t.sqrMagnitude() == 0.0f) return identity();
    const float d = Vector3::dot(f, t);
    if (d > 0.999999f) return identity();
    // For opposite directions the cross product and 1 + d both vanish, so the general formula
    // below has no axis to use.
    if (d < -0.999999f) {
        // Half turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::cross(Vector3::up(), f);
        // `from` is itself vertical here, so the cross product with up is close to zero.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::right(), f);
        return angleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::cross(f, t);
    // The cross product has length sin(angle) and w is 1 + cos(angle); normalising that yields the
    // half-angle form without trigonometry. Forward to right gives (0, 1, 0, 1), a quarter turn
    // about up.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::lookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 z = forward.normalized();
    if (z.sqrMagnitude() == 0.0f) return identity();
    Vector3 x = Vector3::cross(up, z);
    // Also reached when `up` is zero: there is no sideways axis to build from.
    if (x.sqrMagnitude() < 1e-12f) return fromToRotation(Vector3::forward(), z);
    x = x * (1.0f / x.magnitude());
    // Recomputed because `up` need not be perpendicular to `forward`.
    const Vector3 y = Vector3::cross(z, x);
    return fromBasis(x, y, z);
}

Quaternion Quaternion::slerpUnclamped(const Quaternion& a, const Quaternion& b0, float t) {
    Quaternion b = b0;
    float cosom = dot(a, b);
    if (cosom < 0.0f) {  // the shorter way round
        cosom = -cosom;
        // q and -q are the same rotation, so flipping b changes the path but not the end.
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float ka, kb;
    // Nearly equal inputs make sin(omega) close to 0, so linear weights replace the division.
    if (cosom > 0.9995f) {
        ka = 1.0f - t;
        kb = t;
    } else {
        const float omega = std::acos(math::clamp(cosom, -1.0f, 1.0f));
        const float s = std::sin(omega);
        ka = std::sin((1.0f - t) * omega) / s;
        kb = std::sin(t * omega) / s;
    }
    return Quaternion{a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb}.normalized();
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t) {
    return slerpUnclamped(a, b, math::clamp01(t));
}

Quaternion Quaternion::lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = math::clamp01(t);
    const float sgn = dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return Quaternion{a.x + (b.x * sgn - a.x) * t, a.y + (b.y * sgn - a.y) * t, a.z + (b.z * sgn - a.z) * t,
                      a.w + (b.w * sgn - a.w) * t}
        .normalized();
}

float Quaternion::angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value treats q and -q as equal, and the cap keeps rounding from pushing acos
    // out of its domain.
    const float d = std::fmin(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * math::Rad2Deg;
}

Quaternion Quaternion::rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float a = angle(from, to);
    // angle() reports differences below roughly 0.16 degrees as 0, so this both snaps to the
    // target and avoids dividing by zero.
    if (a == 0.0f) return to;
    // A step of 30 over an angle of 90 gives t = 1/3. Only the upper end is capped, so a negative
    // maxDegrees turns away from `to`.
    return slerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / a));
}

}  // namespace kb
