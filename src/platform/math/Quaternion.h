#pragma once
// Unit quaternions. Angle-axis rotations follow the left-hand rule: +90 degrees about up turns forward (0,0,1)
// into right (1,0,0). (q * r) applied to v applies r first, then q.
#include "platform/math/Vector.h"

namespace kb {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    constexpr bool operator==(const Quaternion&) const = default;

    constexpr Quaternion operator*(const Quaternion& r) const {
        return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
    }
    Vector3 operator*(const Vector3& v) const {
        // v + 2w(q x v) + 2 q x (q x v), the rotation of v by this unit quaternion.
        const Vector3 q{x, y, z};
        const Vector3 t = Vector3::cross(q, v) * 2.0f;
        return v + t * w + Vector3::cross(q, t);
    }

    constexpr Quaternion conjugate() const { return {-x, -y, -z, w}; }
    Quaternion normalized() const;
    Vector3 eulerAngles() const;  // degrees in [0, 360): x pitch, y yaw, z roll

    static constexpr float dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static Quaternion inverse(const Quaternion& q);
    static Quaternion angleAxis(float degrees, const Vector3& axis);
    // Rotation about z first, then x, then y (degrees).
    static Quaternion euler(float pitchX, float yawY, float rollZ);
    static Quaternion euler(const Vector3& degrees) { return euler(degrees.x, degrees.y, degrees.z); }
    // Turns +z onto `forward` with +y as close as possible to `up`. A zero forward gives identity; a forward
    // parallel to `up` gives the shortest rotation from +z onto it.
    static Quaternion lookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    // The shortest rotation that turns direction `from` onto direction `to`.
    static Quaternion fromToRotation(const Vector3& from, const Vector3& to);
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion slerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear interpolation; t clamped to 0..1.
    static Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);
    // Angle in degrees between two rotations.
    static float angle(const Quaternion& a, const Quaternion& b);
    static Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
};

}  // namespace kb
