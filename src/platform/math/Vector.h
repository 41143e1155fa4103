/*
 * Supplies the small value types on which the quaternion and matrix code does its arithmetic.
 * Components start at zero, and the binary operators return new values while the compound ones
 * change the vector in place. Lengths, projections and interpolation are built from those
 * operators and the dot product. Operations that would divide by a vanishing length return zero
 * instead, and callers can test for that result.
 */
#pragma once
// 2-, 3- and 4-component single-precision vectors. x right, y up, z forward (left-handed).
#include <cmath>

#include "platform/math/MathUtil.h"

namespace kb {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked; a zero gives infinities or NaN under IEEE arithmetic, so rule it
    // out beforehand.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares components exactly, with no tolerance: 0 equals -0, and a vector holding NaN does
    // not equal itself.
    constexpr bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when comparing lengths, provided the limit is squared as well: test
    // against 25 for a length of 5.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 lerp(Vector2 a, Vector2 b, float t) {
        // Values of t outside 0..1 stop at the end points: from (0, 0) to (10, 0), t = 1.5 gives
        // (10, 0).
        t = math::clamp01(t);
        return a + (b - a) * t;
    }
};
// The member operator covers `v * 2`; this one allows `2 * v`.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    // Together with up() and right() this fixes the axes that Quaternion::euler turns about, so
    // changing one changes what stored angles mean.
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    // Each component reads just its own counterpart, so passing the vector itself (`v += v`)
    // works.
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    // s is a copy, so `v *= v.x` scales all three components by the original x; a reference would
    // change after the first line.
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    // 0 selects x, 1 selects y and every other index selects z; there is no range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // A vector of length at most 1e-5 normalises to zero.
    Vector3 normalized() const {
        const float m = magnitude();
        // The fallback is exactly zero, which is what lets Quaternion::angleAxis and lookRotation
        // detect a missing direction with sqrMagnitude() == 0. A NaN length also fails the
        // comparison and gives zero.
        return m > 1e-5f ? *this / m : zero();
    }
    // A vector too short to have a direction is overwritten with zero, so its old value is lost.
    void normalize() { *this = normalized(); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static constexpr float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: cross(up, forward) is right, while cross(forward, up) is left. The length is
    // |a||b|sin(angle), so parallel inputs give zero, and the result is unit length only for
    // perpendicular unit inputs.
    static constexpr Vector3 cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    // Multiplies component by component, and so returns a vector, unlike dot().
    static constexpr Vector3 scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 lerp(const Vector3& a, const Vector3& b, float t) { return lerpUnclamped(a, b, math::clamp01(t)); }
    // t may lie outside 0..1 and then extrapolates: from 0 to 10, t = 1.5 gives 15.
    static constexpr Vector3 lerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Spherical interpolation of direction and linear interpolation of length; t clamped to 0..1.
    static Vector3 slerp(const Vector3& a, const Vector3& b, float t);
    static Vector3 slerpUnclamped(const Vector3& a, const Vector3& b, float t);
    // Projection of v onto the line along `onto`; zero when `onto` is (nearly) zero.
    static Vector3 project(const Vector3& v, const Vector3& onto) {
        // Dividing by the squared length makes up for `onto` not being a unit vector. For v = (3,
        // 4, 0) and onto = (2, 0, 0), d is 4 and the dot product 6, so onto * 1.5 gives (3, 0, 0).
        // The Epsilon test applies to the squared length.
        const float d = dot(onto, onto);
        return d < math::Epsilon ? zero() : onto * (dot(v, onto) / d);
    }
    // Removes the part of v along the normal, which may have any length. With a near-zero normal
    // the projection is zero and v comes back unchanged.
    static Vector3 projectOnPlane(const Vector3& v, const Vector3& normal) { return v - project(v, normal); }
    // Unsigned angle in degrees between two directions.
    static float angle(const Vector3& a, const Vector3& b);
    // Angle from a to b in degrees, signed by the left-hand rule about `axis`.
    static float signedAngle(const Vector3& a, const Vector3& b, const Vector3& axis);
    static Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDelta);
    static Vector3 clampMagnitude(const Vector3& v, float maxLength);
    // Works per component, so the result may equal neither input: (1, 5, 0) and (3, 2, 0) give (1,
    // 2, 0). fmin prefers a number over NaN.
    static Vector3 min(const Vector3& a, const Vector3& b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 max(const Vector3& a, const Vector3& b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
    // `normal` must have unit length, since its length enters the result squared; its sign makes
    // no difference. For dir (1, -1, 0) and normal (0, 1, 0) the dot product is -1, so two normals
    // are added to give (1, 1, 0).
    static Vector3 reflect(const Vector3& dir, const Vector3& normal) {
        return dir - normal * (2.0f * dot(dir, normal));
    }
};
constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // The w given here decides how a matrix treats the vector: 1 picks up the translation column,
    // as Matrix4x4::multiplyPointProjective needs, and 0 ignores it.
    constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    // Drops w without dividing by it, so a projected point needs its perspective division done
    // separately.
    constexpr Vector3 xyz() const { return {x, y, z}; }
    constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr bool operator==(const Vector4&) const = default;
    static constexpr float dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // w is blended like the other components, and t is clamped to 0..1.
    static Vector4 lerp(const Vector4& a, const Vector4& b, float t) { return a + (b - a) * math::clamp01(t); }
};

}  // namespace kb
