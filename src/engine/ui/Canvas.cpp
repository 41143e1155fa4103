/*
 * Turns a screen size into a canvas scale, and keeps the canvas entered in the world's UiSystem
 * while it is enabled, with a layout as soon as it is entered.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiSystem.h"
#include "platform/World.h"

namespace kb {

float Canvas::scaleFactorFor(Vector2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float m = math::clamp01(matchWidthOrHeight);
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    // Blending logarithms lets halving and doubling cancel out: width ratio 2, height ratio 0.5
    // and m = 0.5 give 1 + (-2) * 0.5 = 0, a scale of 1.
    const float blend = logW + (logH - logW) * m;
    // An upright screen (a phone held in portrait) still shows the reference's whole width: what is laid out
    // across it (the level grid) stays on screen and can be tapped.
    return std::exp2(screen.y > screen.x ? std::min(blend, logW) : blend);
}

float Canvas::touchScaleFactorFor(Vector2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float longSide = std::max(referenceResolution.x, referenceResolution.y);
    const float shortSide = std::min(referenceResolution.x, referenceResolution.y);
    const bool upright = screen.y > screen.x;
    // The reference is turned the way the screen is, then the smaller ratio wins: 1280x720 on a
    // 1080x1920 screen becomes 720x1280, and both ratios are 1.5.
    const Vector2 turned = upright ? Vector2{shortSide, longSide} : Vector2{longSide, shortSide};
    return std::min(screen.x / turned.x, screen.y / turned.y);
}

void Canvas::onEnabled() {
    if (UiSystem* ui = UiSystem::of(world())) {
        ui->addCanvas(*this);
        ui->layout(*this);
    }
}

void Canvas::onDisabled() {
    if (UiSystem* ui = UiSystem::of(world())) ui->removeCanvas(*this);
}

void Canvas::describe(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace kb
