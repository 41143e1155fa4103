// The user-interface components: their behaviour and registration.
#include <cmath>

#include "engine/ui/UiSystem.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace kb {

// ---------------------------------------------------------------- Canvas

float Canvas::scaleFactorFor(Vector2 screen) const {
    // A missing reference size or an empty window has no usable ratio; 1 keeps the logarithms
    // finite and the division by the scale in layoutCanvas valid.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float m = math::clamp01(matchWidthOrHeight);
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    // Blending logarithms makes opposite ratios cancel: twice the reference width and half its
    // height at a match of 0.5 give 2^0 = 1, where a plain average would give 1.25. A match of 0
    // follows the width alone, 1 the height alone.
    return std::exp2(logW + (logH - logW) * m);
}

void Canvas::onEnabled() {
    if (UiSystem* ui = UiSystem::of(world())) {
        ui->addCanvas(*this);
        // Laid out at once, so code that runs before the next update already reads placed rects.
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

// ---------------------------------------------------------------- UiRect

void UiRect::describe(TypeBuilder<UiRect>& t) {
    // The computed rect and last placed position are not listed; layout derives them from these
    // fields.
    t.field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("anchoredPosition", &UiRect::anchoredPosition)
        .field("sizeDelta", &UiRect::sizeDelta);
}

Rect UiRect::screenRect() const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    const Vector3 corners[4] = {{rect_.x, rect_.y, 0},
                                {rect_.x + rect_.width, rect_.y, 0},
                                {rect_.x, rect_.y + rect_.height, 0},
                                {rect_.x + rect_.width, rect_.y + rect_.height, 0}};
    // All four corners are needed because under rotation any of them can be the extreme one: a
    // 10x10 square turned by 45 degrees has bounds about 14.1 wide.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Vector3& c : corners) {
        const Vector3 w = m.multiplyPoint(c);
        x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x), y1 = std::max(y1, w.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool UiRect::containsScreenPoint(Vector2 p) const {
    const Transform& t = transform();
    // Testing in local space keeps the hit area exact for a rotated widget, unlike the bounds from
    // screenRect(). The widget's own z is used so that its depth does not offset the point.
    const Vector3 local = t.inverseTransformPoint({p.x, p.y, t.position().z});
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;  // scaled to nothing
    return rect_.contains({local.x, local.y});
}

// ---------------------------------------------------------------- bindings and widgets

void invokeBindings(const std::vector<UiBinding>& bindings, std::string_view source, const Value& dynamicArgument) {
    const std::vector<UiBinding> calls = bindings;  // a call may change or destroy the widget
    for (const UiBinding& b : calls) {
        // Resolved at each turn, so a target destroyed by an earlier binding is reported and
        // skipped while the rest still run.
        Component* target = b.target.get();
        if (!target) {
            log::warning("\"" + std::string(source) + "\": the component bound to \"" + b.method + "\" is missing");
            continue;
        }
        // An argument stored in the binding wins; otherwise the caller's value is passed, such as
        // a slider's new value.
        target->call(b.method, b.argument.isNull() ? dynamicArgument : b.argument);
    }
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // Counted before the bindings run, since one of them may destroy this button.
    ++clicks_;
    invokeBindings(onClick, gameObject().name());
}

std::string_view PointerEventTrigger::gameObjectName() const { return gameObject().name(); }

float Slider::normalizedValue() const {
    // Reversed limits work too: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75. Equal limits
    // would divide by zero, hence the 0.
    return maxValue != minValue ? math::clamp01((value_ - minValue) / (maxValue - minValue)) : 0.0f;
}

void Slider::setValue(float v) {
    if (!std::isfinite(v)) return;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = math::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // An unchanged value calls nothing, which also ends the recursion when a binding sets the same
    // value again.
    if (v == value_) return;
    // Stored before the bindings run, so they read the new value from the slider.
    value_ = v;
    if (!onValueChanged.empty()) invokeBindings(onValueChanged, gameObject().name(), Value(v));
}

void Slider::follow(Vector2 p) {
    const UiRect* r = gameObject().getComponent<UiRect>();
    if (!interactable || !r || r->localRect().width <= 0) return;
    const Vector3 local = transform().inverseTransformPoint({p.x, p.y, transform().position().z});
    // Only the horizontal position counts, and beyond the ends it sticks to the limit. With a rect
    // starting at -50 and 200 wide, local x 0 gives 0.25, which on a 0 to 10 slider is 2.5, or 3
    // with whole numbers.
    const float t = math::clamp01((local.x - r->localRect().x) / r->localRect().width);
    setValue(minValue + (maxValue - minValue) * t);
}

// The value jumps to the pointer on the press itself, without waiting for the drag threshold.
void Slider::onPointerDown(const PointerEvent& e) { follow(e.position); }
void Slider::onDrag(const PointerEvent& e) { follow(e.position); }

namespace {
void registerUiTypes(TypeRegistry& r) {
    r.add<Canvas>("Canvas");
    r.add<UiRect>("UiRect");
    r.add<Text>("Text");
    r.add<Image>("Image");
    r.add<Panel>("Panel");
    r.add<Button>("Button");
    r.add<Slider>("Slider");
    r.add<PointerEventTrigger>("PointerEventTrigger");
}
}  // namespace
KB_REGISTER_TYPES(registerUiTypes)

}  // namespace kb
