#pragma once
// A horizontal slider: a value between minValue and maxValue, shown as the filled part of its rect. Progress bars
// set `interactable` false; an interactable slider follows the pointer that presses or drags it.
#include <vector>

#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiBinding.h"

namespace kb {

class Slider : public Component, public PointerDownHandler, public DragHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    Color fillColor{0.2f, 0.7f, 0.2f, 1.0f};
    Color backgroundColor{0.15f, 0.15f, 0.15f, 1.0f};
    // Called with the new value (as a float argument) when it changes, unless a binding has its own argument.
    std::vector<UiBinding> onValueChanged;

    float value() const { return value_; }
    // Clamped into minValue..maxValue (and rounded with wholeNumbers).
    void setValue(float v);
    // Where the value lies between minValue and maxValue, 0..1.
    float normalizedValue() const;

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

    static void describe(TypeBuilder<Slider>& t) {
        t.field("value", &Slider::value_)
            .field("minValue", &Slider::minValue)
            .field("maxValue", &Slider::maxValue)
            .field("wholeNumbers", &Slider::wholeNumbers)
            .field("interactable", &Slider::interactable)
            .field("fillColor", &Slider::fillColor)
            .field("backgroundColor", &Slider::backgroundColor)
            .field("onValueChanged", &Slider::onValueChanged)
            .method("SetValue", &Slider::setValue);
    }

private:
    void follow(Vector2 screenPoint);
    float value_ = 0.0f;
};

}  // namespace kb
