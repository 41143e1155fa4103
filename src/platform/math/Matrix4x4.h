#pragma once
// Column-major 4x4 matrix for affine transforms (m[col][row] storage, column vectors).
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace kb {

struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 identity() { return {}; }
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Matrix4x4 translate(const Vector3& t);
    static Matrix4x4 scale(const Vector3& s);
    static Matrix4x4 rotate(const Quaternion& q);
    // Translation * rotation * scale: scale first, then rotate, then move.
    static Matrix4x4 trs(const Vector3& t, const Quaternion& r, const Vector3& s);
    static Matrix4x4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    static Matrix4x4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(const Vector4& v) const;
    // Full affine inverse; a singular matrix gives identity.
    Matrix4x4 inverse() const;
    Matrix4x4 transposed() const;

    Vector3 multiplyPoint(const Vector3& p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    Vector3 multiplyVector(const Vector3& v) const {
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
    }
    // Point with perspective division.
    Vector3 multiplyPointProjective(const Vector3& p) const;
};

}  // namespace kb
