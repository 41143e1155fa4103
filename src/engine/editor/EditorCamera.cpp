/*
 * Turns a yaw, pitch, distance and pivot into a view basis and position, and changes them from
 * pointer, wheel and key input. The basis is worked out afresh on every call, so no cached axes
 * can fall out of step with the angles. Every method that changes the state ends in sanitize(),
 * which brings it back into range before apply() reads it.
 */
#include "engine/editor/EditorCamera.h"

#include <algorithm>
#include <cmath>

namespace kb::editor {

Vector3 OrbitView::forward() const {
    const float y = yaw * math::Deg2Rad, p = pitch * math::Deg2Rad;
    return {std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y)};
}

Vector3 OrbitView::right() const {
    const float y = yaw * math::Deg2Rad;
    return {std::cos(y), 0.0f, -std::sin(y)};
}

Vector3 OrbitView::up() const { return Vector3::cross(forward(), right()); }

Quaternion OrbitView::rotation() const { return Quaternion::lookRotation(forward(), Vector3::up()); }

void OrbitView::orbit(Vector2 pixels) {
    yaw += pixels.x * kDegreesPerPixel;
    pitch -= pixels.y * kDegreesPerPixel;
    sanitize();
}

void OrbitView::pan(Vector2 pixels, float fieldOfView, float screenHeight) {
    // Written as a negation so that a NaN height is turned away too.
    if (!(screenHeight > 0)) return;
    // Height of the view at the pivot's depth over its height in pixels: distance 30, 60 degrees
    // and 1000 pixels give 2 * 30 * 0.577 / 1000, about 0.035 units a pixel.
    const float worldPerPixel = 2.0f * distance * std::tan(fieldOfView * 0.5f * math::Deg2Rad) / screenHeight;
    pivot = pivot - right() * (pixels.x * worldPerPixel) - up() * (pixels.y * worldPerPixel);
    sanitize();
}

void OrbitView::zoom(float steps) {
    distance *= std::pow(0.85f, steps);
    sanitize();
}

void OrbitView::fly(Vector3 direction, float seconds, bool fast) {
    // Speed follows the distance, so the keys feel the same close to a node and over a whole track.
    const float speed = std::max(5.0f, distance) * (fast ? 3.0f : 1.0f);
    const Vector3 move = right() * direction.x + Vector3::up() * direction.y + forward() * direction.z;
    pivot = pivot + move * (speed * seconds);
    sanitize();
}

void OrbitView::frame(const Vector3& center, float radius, float fieldOfView) {
    pivot = center;
    const float half = std::max(1.0f, fieldOfView) * 0.5f * math::Deg2Rad;
    // The edge of the view touches the sphere where sin(half) = radius / distance, and 1.1 leaves
    // a margin: radius 10 at 60 degrees gives 10 / 0.5 * 1.1 = 22.
    distance = std::max(radius, 1.0f) / std::sin(half) * 1.1f;
    sanitize();
}

void OrbitView::apply(Transform& t) const { t.setPositionAndRotation(position(), rotation()); }

void OrbitView::sanitize() {
    if (!std::isfinite(yaw)) yaw = 0.0f;
    yaw = std::fmod(yaw, 360.0f);
    if (!std::isfinite(pitch)) pitch = 30.0f;
    // At 90 degrees forward() would be parallel to world up, and lookRotation() in rotation()
    // could not tell which way is up.
    pitch = math::clamp(pitch, -89.0f, 89.0f);
    if (!std::isfinite(distance)) distance = 30.0f;
    distance = math::clamp(distance, kMinDistance, kMaxDistance);
    if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y) || !std::isfinite(pivot.z)) pivot = Vector3::zero();
}

}  // namespace kb::editor
