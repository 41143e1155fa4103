/*
 * Records each target's resting place on the first frame, then turns the banner's pixel height
 * into canvas units on every late frame. When that shift changes, it writes recorded place minus
 * shift, so repeated changes do not add up.
 */
#include "game/BannerClearance.h"

#include "ads/AdsController.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"

void BannerClearance::onFirstFrame() {
    base_.clear();
    for (const auto& t : targets) {
        if (!t) continue;
        base_.push_back({t, {}, t->anchoredPosition});
        for (kb::TouchRect* touch : t->gameObject().getComponents<kb::TouchRect>())
            base_.push_back({{}, kb::Handle<kb::TouchRect>(touch), touch->anchoredPosition});
    }
}

void BannerClearance::onLateFrame() {
    const AdsController* ads = AdsController::instance.get();
    const float pixels = ads ? ads->bannerRect().height : 0.0f;
    const kb::Canvas* canvas = gameObject().getComponentInParent<kb::Canvas>();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;  // as laid out, on a touch screen too
    // With 100 pixels and a scale factor of 2 the shift is 50 units; a scale of zero gives no
    // shift instead of a division by zero.
    const float shift = scale > 0.0f ? pixels / scale : 0.0f;
    if (shift == shift_) return;
    shift_ = shift;
    const kb::Vector2 down{0.0f, shift};
    for (const Place& p : base_) {
        if (kb::UiRect* r = p.rect.get()) r->anchoredPosition = p.base - down;
        if (kb::TouchRect* r = p.touch.get()) r->anchoredPosition = p.base - down;
    }
}

void BannerClearance::describe(kb::TypeBuilder<BannerClearance>& t) { t.field("targets", &BannerClearance::targets); }
