#pragma once
// The scene's light and environment as the GL renderer draws them: the scene's Light, or the defaults of one
// shining down at 50 degrees.
#include "platform/Math.h"
#include "platform/render/Light.h"

namespace kb::render {

struct Environment {
    Quaternion lightRotation;
    Vector3 toLight;
    Vector3 lightColor;
    Vector3 ambient;
    bool shadows = true;
    float shadowStrength = 0.8f;
    float shadowDistance = 80.0f;
    bool fog = false;
    Vector3 fogColor;
    float fogStart = 0, fogEnd = 1;
    Vector3 skyTop, skyHorizon, skyGround;
};

// Out-of-range values of the light are clamped (no negative or infinite intensity, shadow distance 2..2000).
Environment environmentOf(const Light* light);

}  // namespace kb::render
