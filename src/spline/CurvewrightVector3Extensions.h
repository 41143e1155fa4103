#pragma once
// Small vector helpers of the spline toolkit.
#include "platform/Math.h"

class CurvewrightVector3Extensions {
public:
    // The cubic Bezier curve through p0 and p3 with inner control points p1 and p2; t is clamped to 0..1.
    static kb::Vector3 Bezier(const kb::Vector3& p0, const kb::Vector3& p1, const kb::Vector3& p2,
                              const kb::Vector3& p3, float t);
    // Component-wise product.
    static kb::Vector3 Mul(const kb::Vector3& a, const kb::Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // |projected| / |to - from| clamped to 0..1 (0 when from and to coincide); `projected` is an offset already
    // measured from `from`.
    static float InverseLerp(const kb::Vector3& from, const kb::Vector3& to, const kb::Vector3& projected);
};
