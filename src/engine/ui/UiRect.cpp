/*
 * Tells where a laid-out rectangle lies on screen and whether a point falls in it. Both answers
 * combine the transform with rect_, which the layout sets in local units about the pivot, so they
 * are only as fresh as the last layout.
 */
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

#include "platform/Transform.h"

namespace kb {

void UiRect::describe(TypeBuilder<UiRect>& t) {
    t.field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("anchoredPosition", &UiRect::anchoredPosition)
        .field("sizeDelta", &UiRect::sizeDelta);
}

// Takes all four corners, since under a rotation any of them can be the outermost. The result is
// the upright box around them: a 10 by 10 square turned by 45 degrees gives one about 14.1 wide.
Rect UiRect::screenRect() const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    const Vector3 corners[4] = {{rect_.x, rect_.y, 0},
                                {rect_.x + rect_.width, rect_.y, 0},
                                {rect_.x, rect_.y + rect_.height, 0},
                                {rect_.x + rect_.width, rect_.y + rect_.height, 0}};
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Vector3& c : corners) {
        const Vector3 w = m.multiplyPoint(c);
        x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x), y1 = std::max(y1, w.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool UiRect::containsScreenPoint(Vector2 p) const {
    const Transform& t = transform();
    // Testing in local space keeps the answer exact for a rotated rect, where the box from
    // screenRect would be too large. The object's own z puts the point on its plane.
    const Vector3 local = t.inverseTransformPoint({p.x, p.y, t.position().z});
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;  // scaled to nothing
    return rect_.contains({local.x, local.y});
}

}  // namespace kb
