#pragma once
// Picking of node guide spheres under the pointer, and dragging a node on a plane through it.
#include <optional>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/render/Camera.h"

namespace kb::editor {

// A node as its guide shows it: the sphere that picking tests against.
struct NodeGuide {
    Component* node = nullptr;
    Vector3 position;
    float radius = 0.5f;
};

// Radius in pixels of a sphere's image at its centre's depth; none when the centre is not in front of the
// near plane.
std::optional<float> projectedRadius(const Camera& camera, const Vector3& center, float radius);

// Index of the guide whose sphere covers `screenPoint` (pixels, origin bottom-left): the screen distance to
// the projected centre is within the projected radius, or within `minPixels` for spheres drawn smaller than
// that. When several do, the one nearest to the camera wins. None when the pointer is over no guide.
std::optional<size_t> pickNode(const Camera& camera, const std::vector<NodeGuide>& guides, Vector2 screenPoint,
                               float minPixels = 4.0f);

// A node dragged on the plane through it that faces the camera, or on the horizontal plane through it.
class NodeDrag {
public:
    // Starts at the node's `position`, grabbed where the pointer is, so the node keeps its offset from the
    // pointer.
    void begin(const Camera& camera, const Vector3& position, Vector2 pointer, bool ground);
    // Where the node goes for the pointer now; none when the pointer's ray misses the plane (or meets it
    // beyond the far plane, as a ray almost parallel to the ground does).
    std::optional<Vector3> update(const Camera& camera, Vector2 pointer) const;
    bool ground() const { return ground_; }

private:
    Plane plane_;
    Vector3 offset_;
    bool ground_ = false;
};

}  // namespace kb::editor
