#pragma once
// A polyline drawn as a camera-facing ribbon. Width and colour run linearly from the first point to the last.
// Points are in world space, or in the object's local space when `useWorldSpace` is off. The material's colour
// multiplies the line colours.
#include <vector>

#include "platform/Math.h"
#include "platform/render/Renderer.h"

namespace kb {

class LineRenderer : public Renderer {
public:
    bool useWorldSpace = true;
    // Joins the last point back to the first.
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin or drops points from the end; negative counts are taken as 0.
    void setPositionCount(int count);
    // Throws std::out_of_range naming the index and the count.
    void setPosition(int index, const Vector3& position);
    Vector3 getPosition(int index) const;
    void setPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    const std::vector<Vector3>& positions() const { return positions_; }
    // The points in world space (through the object's transform when they are local).
    std::vector<Vector3> worldPositions() const;

    float widthAt(float t) const { return math::lerp(startWidth, endWidth, t); }
    Color colorAt(float t) const { return Color::lerp(startColor, endColor, t); }

    static void describe(TypeBuilder<LineRenderer>& t) {
        describeRenderer(t);
        t.field("useWorldSpace", &LineRenderer::useWorldSpace)
            .field("loop", &LineRenderer::loop)
            .field("startWidth", &LineRenderer::startWidth)
            .field("endWidth", &LineRenderer::endWidth)
            .field("startColor", &LineRenderer::startColor)
            .field("endColor", &LineRenderer::endColor)
            .field("positions", &LineRenderer::positions_);
    }

private:
    std::vector<Vector3> positions_;
};

}  // namespace kb
