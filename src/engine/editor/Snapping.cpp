/*
 * Turns a position or a pointer ray into the place where a node should land, and draws the
 * matching grid. The snapping functions are independent of each other and keep no state, so the
 * caller picks which to apply. Those that may find no place return an empty optional, while
 * snapToGrid hands back its input when it can't snap. Physics is looked up in the world on each
 * call and may be absent.
 */
#include "engine/editor/Snapping.h"

#include <cmath>

#include "platform/Physics.h"
#include "platform/Transform.h"
#include "platform/render/Guides.h"

namespace kb::editor {
namespace {

// Climbs the parent chain, so root itself and everything beneath it count as within. A null on
// either side gives false, which makes a null `ignore` in surfaceBelow exclude nothing.
bool within(const GameObject* object, const GameObject* root) {
    if (!object || !root) return false;
    for (const Transform* t = &object->transform(); t; t = t->parent())
        if (&t->gameObject() == root) return true;
    return false;
}

// The zero vector stands for no axis; closestOnAxis tests for it.
Vector3 unitOf(AxisLock axis) {
    switch (axis) {
        case AxisLock::X: return Vector3::right();
        case AxisLock::Y: return Vector3::up();
        case AxisLock::Z: return Vector3::forward();
        case AxisLock::None: break;
    }
    return Vector3::zero();
}

}  // namespace

const char* axisName(AxisLock axis) {
    switch (axis) {
        case AxisLock::X: return "x";
        case AxisLock::Y: return "y";
        case AxisLock::Z: return "z";
        case AxisLock::None: break;
    }
    return "none";
}

Vector3 snapToGrid(const Vector3& p, float step) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones. With
    // step 0.5, x = 1.3 gives round(2.6) * 0.5 = 1.5.
    if (!(step > 0.0f) || !p.isFinite()) return p;
    return {std::round(p.x / step) * step, p.y, std::round(p.z / step) * step};
}

std::optional<Vector3> closestOnAxis(const Ray& ray, const Vector3& origin, AxisLock axis) {
    const Vector3 u = unitOf(axis);
    if (u == Vector3::zero()) return std::nullopt;
    // The closest points of two lines: origin + u s and ray.origin + d t.
    const Vector3 d = ray.direction;
    const Vector3 w = origin - ray.origin;
    const float b = Vector3::dot(u, d), dd = Vector3::dot(d, d);
    const float denom = dd - b * b;  // |u| = 1
    // Near zero when the ray is almost parallel to the axis, where the division would blow up.
    if (!(std::fabs(denom) > 1e-6f)) return std::nullopt;
    // For the X axis through the origin and a ray from (3, 5, 0) straight down: b = 0, dd = 1, w =
    // (-3, -5, 0), so s = 3 and the point is (3, 0, 0).
    const float s = (b * Vector3::dot(d, w) - dd * Vector3::dot(u, w)) / denom;
    const Vector3 p = origin + u * s;
    if (!p.isFinite()) return std::nullopt;
    return p;
}

std::optional<Vector3> surfaceBelow(World& world, const Vector3& p, const GameObject* ignore) {
    PhysicsWorld* physics = world.service<PhysicsWorld>();
    if (!physics || !p.isFinite()) return std::nullopt;
    constexpr float kHeight = 2000.0f;
    // Starting high above p lets a surface over p be found too; the topmost one not ignored wins.
    Vector3 from(p.x, p.y + kHeight, p.z);
    // A few tries: every hit on the ignored object continues the ray just below it.
    for (int tries = 0; tries < 16; ++tries) {
        // The lower end stays at p.y - 2000 however far the start has moved: 4000 at first,
        // 2004.99 after an ignored hit 5 above p.
        const float reach = from.y - (p.y - kHeight);
        if (!(reach > 0.0f)) return std::nullopt;
        const std::optional<RaycastHit> hit = physics->raycast(from, Vector3::down(), reach);
        if (!hit) return std::nullopt;
        if (!within(hit->gameObject, ignore)) return hit->point;
        // The small step down keeps the next ray from starting on the surface just hit.
        from = hit->point + Vector3::down() * 0.01f;
    }
    return std::nullopt;
}

std::optional<Vector3> groundUnder(World& world, const Ray& ray, float maxDistance) {
    // A collider hit takes precedence; the plane y = 0 serves when physics is absent or hits
    // nothing within maxDistance.
    if (PhysicsWorld* physics = world.service<PhysicsWorld>())
        if (const std::optional<RaycastHit> hit = physics->raycast(ray, maxDistance)) return hit->point;
    const Plane ground(Vector3::up(), Vector3::zero());
    if (const std::optional<float> t = ground.raycast(ray); t && *t <= maxDistance) {
        const Vector3 p = ray.getPoint(*t);
        if (p.isFinite()) return p;
    }
    return std::nullopt;
}

void drawGrid(const Vector3& center, float step, int cells) {
    if (!(step > 0.0f) || cells < 1 || !center.isFinite()) return;
    const Vector3 c = snapToGrid(center, step);
    const float half = step * static_cast<float>(cells), y = c.y;
    const Color faint(0.85f, 0.9f, 0.95f, 0.55f), strong(1.0f, 1.0f, 1.0f, 0.9f);
    for (int i = -cells; i <= cells; ++i) {
        const float o = step * static_cast<float>(i);
        const long long line = std::llround((c.x + o) / step);
        Guides::line({c.x + o, y, c.z - half}, {c.x + o, y, c.z + half}, line % 10 == 0 ? strong : faint);
        const long long row = std::llround((c.z + o) / step);
        Guides::line({c.x - half, y, c.z + o}, {c.x + half, y, c.z + o}, row % 10 == 0 ? strong : faint);
    }
}

}  // namespace kb::editor
