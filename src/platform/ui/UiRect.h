#pragma once
// The anchored rectangle of a widget, relative to its parent's rectangle. Anchors are fractions of the parent
// rect; the pivot is a fraction of this rect. With equal anchors the rect has the size `sizeDelta`; with spread
// anchors `sizeDelta` is added to the anchored span. Units are canvas units (the reference resolution).
//
// The layout places the transform: its local position becomes the pivot's place in the parent. Moving the
// transform from code is kept: the layout folds the move into `anchoredPosition`.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace kb {

class UiRect : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // The rect in the object's local space, relative to the pivot (as of the last layout).
    Rect localRect() const { return rect_; }
    Vector2 size() const { return {rect_.width, rect_.height}; }
    // The size as designed, before a touch screen grew a control to a fingertip (UiLayout::layoutCanvas).
    Vector2 designSize() const { return designSize_; }
    // Axis-aligned screen-pixel bounds of the rect (with the scale and rotation of the object and its parents).
    Rect screenRect() const;
    // Whether a screen point lies inside the rect, exactly (rotated rects too).
    bool containsScreenPoint(Vector2 screenPoint) const;

    static void describe(TypeBuilder<UiRect>& t);

private:
    friend class UiLayout;
    Rect rect_{-50, -50, 100, 100};
    Vector2 placed_;
    Vector2 grownBy_;  // how far growing moved the pivot (kept out of anchoredPosition)
    Vector2 designSize_{100, 100};
    bool hasPlaced_ = false;
    const void* placedBy_ = nullptr;  // the TouchRect that stood in at the last layout, if one did
};

}  // namespace kb
