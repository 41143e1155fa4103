/*
 * Finds the active camera and converts between world, viewport and screen positions. The lens and
 * screen values pass through the effective getters and pixelSize() first, so that the projection
 * never divides by zero because of a bad setting. Projecting goes through the view and projection
 * matrices, while the way back is computed directly from the field of view and the transform. Both
 * directions use depth along the camera's z axis as the third coordinate.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace kb {

Camera* Camera::main(const World& world) {
    Camera* first = nullptr;
    for (Camera* c : world.findAll<Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject().compareTag("MainCamera")) return c;
        // Remembered as a fallback in case no active camera carries the tag.
        if (!first) first = c;
    }
    return first;
}

Camera* Camera::main() {
    const World* w = World::current();
    return w ? main(*w) : nullptr;
}

Vector2 Camera::pixelSize() const {
    const Vector2 s = world().input().screenSize();
    return {s.x > 0 ? s.x : 1.0f, s.y > 0 ? s.y : 1.0f};
}

float Camera::aspect() const {
    const Vector2 s = pixelSize();
    return s.x / s.y;
}

float Camera::effectiveFieldOfView() const {
    const float f = fieldOfView;
    // Tested separately because clamp lets NaN through: both of its comparisons are false.
    if (!std::isfinite(f)) return 60.0f;
    return math::clamp(f, 0.01f, 179.0f);
}

float Camera::effectiveNear() const {
    const float n = nearClipPlane;
    return std::isfinite(n) && n > 1e-4f ? n : 1e-4f;
}

float Camera::effectiveFar() const {
    const float n = effectiveNear();
    const float f = farClipPlane;
    // Keeps far strictly beyond near: near 0.1 with far 0.05 gives about 0.1011.
    return std::isfinite(f) && f > n * 1.001f ? f : n * 1.001f + 1e-3f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Uses unit scale, so scaling the camera's object does not alter the view.
    return Matrix4x4::trs(t.position(), t.rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const { return projectionMatrix(aspect()); }

Matrix4x4 Camera::projectionMatrix(float a) const {
    return Matrix4x4::perspective(effectiveFieldOfView(), a > 0 ? a : 1.0f, effectiveNear(), effectiveFar());
}

Vector3 Camera::worldToViewportPoint(const Vector3& p) const {
    const Vector3 view = worldToCameraMatrix().multiplyPoint(p);
    const Vector4 clip = projectionMatrix() * Vector4(view, 1.0f);
    // w is the view depth; a point on the camera's plane has no image, keep it finite.
    const float w = std::fabs(clip.w) > 1e-20f ? clip.w : 1e-20f;
    // Maps -1..1 to 0..1, but returns view depth rather than clip z, which is what
    // screenToWorldPoint expects back.
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::worldToScreenPoint(const Vector3& p) const {
    const Vector3 v = worldToViewportPoint(p);
    const Vector2 s = pixelSize();
    return {v.x * s.x, v.y * s.y, v.z};
}

Vector3 Camera::screenToWorldPoint(const Vector3& sp) const {
    const Vector2 s = pixelSize();
    const float tanHalf = std::tan(effectiveFieldOfView() * math::Deg2Rad * 0.5f);
    const float nx = sp.x / s.x * 2.0f - 1.0f, ny = sp.y / s.y * 2.0f - 1.0f;
    // At depth z the visible half height is z * tanHalf, and the half width is that times the
    // aspect.
    const Vector3 viewPoint{nx * tanHalf * aspect() * sp.z, ny * tanHalf * sp.z, sp.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * viewPoint;
}

Ray Camera::screenPointToRay(const Vector2& sp) const {
    const Vector2 s = pixelSize();
    const float tanHalf = std::tan(effectiveFieldOfView() * math::Deg2Rad * 0.5f);
    const float nx = sp.x / s.x * 2.0f - 1.0f, ny = sp.y / s.y * 2.0f - 1.0f;
    const Vector3 dirView{nx * tanHalf * aspect(), ny * tanHalf, 1.0f};  // z = 1: scaled by near below
    const Transform& t = transform();
    const Quaternion r = t.rotation();
    // Since dirView has z = 1, scaling it by the near distance starts the ray on the near plane.
    return Ray(t.position() + r * (dirView * effectiveNear()), r * dirView);
}

}  // namespace kb
