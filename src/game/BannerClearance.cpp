#include "game/BannerClearance.h"

#include "ads/AdsController.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"

void BannerClearance::onFirstFrame() {
    base_.clear();
    for (const auto& t : targets) base_.push_back(t ? t->anchoredPosition : kb::Vector2());
}

void BannerClearance::onLateFrame() {
    const AdsController* ads = AdsController::instance.get();
    const float pixels = ads ? ads->bannerRect().height : 0.0f;
    const kb::Vector2 screen = world().input().screenSize();
    const kb::Canvas* canvas = gameObject().getComponentInParent<kb::Canvas>();
    const float scale = canvas ? canvas->scaleFactorFor(screen) : 1.0f;
    const float shift = scale > 0.0f ? pixels / scale : 0.0f;
    if (shift == shift_) return;
    shift_ = shift;
    for (size_t i = 0; i < targets.size() && i < base_.size(); ++i)
        if (kb::UiRect* r = targets[i].get()) r->anchoredPosition = base_[i] - kb::Vector2(0.0f, shift);
}

void BannerClearance::describe(kb::TypeBuilder<BannerClearance>& t) { t.field("targets", &BannerClearance::targets); }
