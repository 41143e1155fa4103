/*
 * Turns pointer positions into slider values. A press and a drag take the same path: follow maps
 * the position to a fraction of the width, and setValue limits, rounds and stores the value, then
 * runs the bindings only if it changed.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/ui/UiRect.h"

namespace kb {

// Equal ends would divide by zero and give 0 instead. Reversed ends work: from 10 to 0, a value of
// 4 gives 0.6.
float Slider::normalizedValue() const {
    return maxValue != minValue ? math::clamp01((value_ - minValue) / (maxValue - minValue)) : 0.0f;
}

void Slider::setValue(float v) {
    if (!std::isfinite(v)) return;
    // The ends may be reversed, and clamp needs the lower one first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = math::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    // Stored before the bindings run, so a handler that reads the slider sees the new value.
    value_ = v;
    if (!onValueChanged.empty()) invokeBindings(onValueChanged, gameObject().name(), Value(v));
}

void Slider::follow(Vector2 p) {
    const UiRect* r = gameObject().getComponent<UiRect>();
    if (!interactable || !r || r->localRect().width <= 0) return;
    const Vector3 local = transform().inverseTransformPoint({p.x, p.y, transform().position().z});
    // In local units the canvas scale drops out: with the rect from -50 and 100 wide, a local x of
    // 25 gives 0.75.
    const float t = math::clamp01((local.x - r->localRect().x) / r->localRect().width);
    setValue(minValue + (maxValue - minValue) * t);
}

void Slider::onPointerDown(const PointerEvent& e) { follow(e.position); }
void Slider::onDrag(const PointerEvent& e) { follow(e.position); }

}  // namespace kb
