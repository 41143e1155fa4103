#pragma once
// Keeps the interface clear of the ad banner: while the ads controller's banner is on screen, the widgets in
// `targets` (those anchored at the top edge, where the banner sits) move down by its height; they move back when
// it goes, from their places on a touch screen (their TouchRects) as well. The banner's place and size are the ads
// controller's.
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/TouchRect.h"
#include "platform/ui/UiRect.h"

class BannerClearance : public kb::Component {
public:
    std::vector<kb::Handle<kb::UiRect>> targets;

    // The shift applied last, in canvas units (0 while no banner shows).
    float shift() const { return shift_; }

    void onFirstFrame() override;
    void onLateFrame() override;
    static void describe(kb::TypeBuilder<BannerClearance>& t);

private:
    // A place that moves: a target's UiRect or one of its TouchRects, with its position without the banner.
    struct Place {
        kb::Handle<kb::UiRect> rect;
        kb::Handle<kb::TouchRect> touch;
        kb::Vector2 base;
    };
    std::vector<Place> base_;
    float shift_ = 0.0f;
};
