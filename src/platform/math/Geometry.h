#pragma once
// Small geometric value types: bounds, rays, planes and screen rectangles.
#include <cmath>
#include <optional>

#include "platform/math/Vector.h"

namespace kb {

// Axis-aligned box given by its centre and half-extents.
struct Bounds {
    Vector3 center, extents;
    constexpr bool operator==(const Bounds&) const = default;
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    static Bounds fromMinMax(const Vector3& lo, const Vector3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    bool contains(const Vector3& p) const {
        const Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
};

struct Ray {
    Vector3 origin, direction;  // direction is unit length
    Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(d.normalized()) {}
    Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

// Points p with dot(normal, p) + distance == 0.
struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0.0f;
    Plane() = default;
    Plane(const Vector3& n, const Vector3& point) : normal(n.normalized()), distance(-Vector3::dot(normal, point)) {}
    // Distance along the ray to the plane, when the ray meets it in front of its origin.
    std::optional<float> raycast(const Ray& ray) const {
        const float denom = Vector3::dot(ray.direction, normal);
        if (std::fabs(denom) < 1e-7f) return std::nullopt;
        const float t = -(Vector3::dot(ray.origin, normal) + distance) / denom;
        if (t < 0.0f) return std::nullopt;
        return t;
    }
};

// Rectangle in screen pixels, origin bottom-left.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    bool contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

}  // namespace kb
