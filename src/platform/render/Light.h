#pragma once
// The scene's sun and environment. The first enabled directional light (scene order) lights the scene: it
// shines along its object's +z, and it also carries the ambient light, the fog and the sky gradient that
// cameras clear to. Without one the renderer uses a default sun and environment (Light's defaults, shining
// down at an angle).
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace kb {

class World;

enum class LightType { Directional };
template <>
struct EnumNames<LightType> {
    static constexpr const char* names[] = {"Directional"};
};

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 0.95f;
    bool shadows = true;
    // 0: no darkening in shadow, 1: only ambient light in shadow.
    float shadowStrength = 0.8f;
    // Shadows are cast within this distance of the camera.
    float shadowDistance = 80.0f;

    Color ambientColor{0.34f, 0.37f, 0.44f, 1.0f};
    // Linear fog by distance from the camera, from fogStart (none) to fogEnd (all fog colour).
    bool fog = false;
    Color fogColor{0.70f, 0.78f, 0.88f, 1.0f};
    float fogStart = 60.0f;
    float fogEnd = 400.0f;
    // Sky gradient: zenith, horizon and below the horizon.
    Color skyTopColor{0.25f, 0.45f, 0.80f, 1.0f};
    Color skyHorizonColor{0.75f, 0.84f, 0.93f, 1.0f};
    Color skyGroundColor{0.60f, 0.63f, 0.66f, 1.0f};

    static Light* main(const World& world);

    static void describe(TypeBuilder<Light>& t) {
        t.field("type", &Light::type)
            .field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("shadows", &Light::shadows)
            .field("shadowStrength", &Light::shadowStrength)
            .field("shadowDistance", &Light::shadowDistance)
            .field("ambientColor", &Light::ambientColor)
            .field("fog", &Light::fog)
            .field("fogColor", &Light::fogColor)
            .field("fogStart", &Light::fogStart)
            .field("fogEnd", &Light::fogEnd)
            .field("skyTopColor", &Light::skyTopColor)
            .field("skyHorizonColor", &Light::skyHorizonColor)
            .field("skyGroundColor", &Light::skyGroundColor);
    }
};

}  // namespace kb
