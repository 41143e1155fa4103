/*
 * Relates screen pixels to world positions for picking and dragging nodes. Picking projects each
 * guide sphere and compares pixel distances; dragging goes the other way and meets the pointer's
 * ray with a plane that begin fixes, so begin must come before update.
 */
#include "engine/editor/NodePicking.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"

namespace kb::editor {

std::optional<float> projectedRadius(const Camera& camera, const Vector3& center, float radius) {
    const Vector3 s = camera.worldToScreenPoint(center);
    // Written as a negated comparison so that a NaN depth is rejected too.
    if (!(s.z > camera.effectiveNear()) || !s.isFinite()) return std::nullopt;
    // Pixels per unit of size at depth 1. A view 1000 pixels high with a 90 degree field gives
    // 500, so radius 0.5 at depth 10 covers 25 pixels.
    const float focal = camera.pixelSize().y * 0.5f / std::tan(camera.effectiveFieldOfView() * 0.5f * math::Deg2Rad);
    return std::fabs(radius) * focal / s.z;
}

std::optional<size_t> pickNode(const Camera& camera, const std::vector<NodeGuide>& guides, Vector2 screenPoint,
                               float minPixels) {
    std::optional<size_t> best;
    float bestDepth = 0.0f;
    for (size_t i = 0; i < guides.size(); ++i) {
        const std::optional<float> r = projectedRadius(camera, guides[i].position, guides[i].radius);
        if (!r) continue;
        const Vector3 s = camera.worldToScreenPoint(guides[i].position);
        const float d = Vector2::distance({s.x, s.y}, screenPoint);
        if (d > std::max(*r, minPixels)) continue;
        // At equal depth the earlier guide stays.
        if (!best || s.z < bestDepth) {
            best = i;
            bestDepth = s.z;
        }
    }
    return best;
}

void NodeDrag::begin(const Camera& camera, const Vector3& position, Vector2 pointer, bool ground) {
    ground_ = ground;
    plane_ = Plane(ground ? Vector3::up() : camera.transform().forward(), position);
    // Stays zero when the ray finds no usable hit; update then puts the node right under the
    // pointer.
    offset_ = Vector3::zero();
    const Ray ray = camera.screenPointToRay(pointer);
    if (const std::optional<float> t = plane_.raycast(ray); t && *t <= camera.effectiveFar()) {
        const Vector3 hit = ray.getPoint(*t);
        if (hit.isFinite()) offset_ = hit - position;
    }
}

std::optional<Vector3> NodeDrag::update(const Camera& camera, Vector2 pointer) const {
    const Ray ray = camera.screenPointToRay(pointer);
    const std::optional<float> t = plane_.raycast(ray);
    if (!t || *t > camera.effectiveFar()) return std::nullopt;
    Vector3 p = ray.getPoint(*t) - offset_;
    if (!p.isFinite()) return std::nullopt;
    if (ground_) p.y = -plane_.distance;  // exactly the height it had, not that height give or take a rounding
    return p;
}

}  // namespace kb::editor
