#pragma once
// Where a widget goes on a touch screen when its place in the reference layout does not suit there: on an
// upright one (a phone held in portrait, laid out as 720x1280 canvas units) or on one on its side (1280x720 units
// with every control a fingertip, UiLayout::layoutCanvas). These anchors, pivot, position and size stand in for
// its UiRect's; an object may carry one for each. A desktop window lays the UiRect out as it is.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace kb {

class TouchRect : public Component {
public:
    bool upright = true;  // for an upright touch screen; false: for one on its side
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    static void describe(TypeBuilder<TouchRect>& t) {
        t.field("upright", &TouchRect::upright)
            .field("anchorMin", &TouchRect::anchorMin)
            .field("anchorMax", &TouchRect::anchorMax)
            .field("pivot", &TouchRect::pivot)
            .field("anchoredPosition", &TouchRect::anchoredPosition)
            .field("sizeDelta", &TouchRect::sizeDelta);
    }
};

}  // namespace kb
