#pragma once
// A free-flying camera: turns with the mouse while the right button is held, flies with the "Vertical" and
// "Horizontal" axes, faster while left Shift is held.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

class CameraFreeflight : public kb::Component {
public:
    float speedNormal = 10.0f;  // units per second
    float speedFast = 50.0f;
    float mouseSensitivityX = 5.0f;
    float mouseSensitivityY = 5.0f;
    float rotY = 0.0f;  // accumulated pitch, degrees, within +-kPitchLimit

    static constexpr float kPitchLimit = 89.5f;

    void onFirstFrame() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<CameraFreeflight>& t);
};
