/*
 * Flattens a Light, or a default-constructed one when there is none, into plain values for
 * drawing, limiting those that would upset the shaders.
 */
#include "engine/render/SceneEnvironment.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"

namespace kb::render {
namespace {

Vector3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

}  // namespace

Environment environmentOf(const Light* light) {
    static const Light defaults;
    const Light& l = light ? *light : defaults;
    Environment e;
    // The default light belongs to no object and so has no transform to ask; its rotation is given
    // here.
    e.lightRotation = light ? light->transform().rotation() : Quaternion::euler(50.0f, -30.0f, 0.0f);
    e.toLight = -(e.lightRotation * Vector3::forward()).normalized();
    const float intensity = std::isfinite(l.intensity) ? std::max(0.0f, l.intensity) : 0.0f;
    e.lightColor = rgb(l.color) * intensity;
    e.ambient = rgb(l.ambientColor);
    e.shadows = l.shadows && intensity > 0.0f;
    e.shadowStrength = math::clamp01(l.shadowStrength);
    e.shadowDistance = std::isfinite(l.shadowDistance) ? math::clamp(l.shadowDistance, 2.0f, 2000.0f) : 80.0f;
    e.fog = l.fog;
    e.fogColor = rgb(l.fogColor);
    e.fogStart = l.fogStart;
    // Keeps the fog range from being empty or reversed: start 10 and end 5 become 10 and 10.001.
    e.fogEnd = std::max(l.fogEnd, l.fogStart + 0.001f);
    e.skyTop = rgb(l.skyTopColor);
    e.skyHorizon = rgb(l.skyHorizonColor);
    e.skyGround = rgb(l.skyGroundColor);
    return e;
}

}  // namespace kb::render
