#include "platform/ui/Canvas.h"

#include <cmath>

#include "engine/ui/UiSystem.h"
#include "platform/World.h"

namespace kb {

float Canvas::scaleFactorFor(Vector2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float m = math::clamp01(matchWidthOrHeight);
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * m);
}

void Canvas::onEnabled() {
    if (UiSystem* ui = UiSystem::of(world())) {
        ui->addCanvas(*this);
        UiLayout::layoutCanvas(*this, world().input().screenSize());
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
