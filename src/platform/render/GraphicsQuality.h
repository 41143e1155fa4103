#pragma once
// Graphics quality: the presets and the one table of what each sets (the levers), for the renderer to apply and
// the settings screen to show. High is the game's full look; Medium and Low trade it for frame time on slow
// machines (software renderers, phones, old laptops); Auto holds a frame budget by moving the 3D render scale
// and, when the scale's floor is not enough, stepping down a preset (see GraphicsSettings).
#include <optional>
#include <string_view>

namespace kb {

enum class QualityPreset { Low, Medium, High, Auto };

enum class ShadowQuality {
    Off,    // no shadow map, no lookup
    Cheap,  // a smaller map and one comparison per pixel
    Full,   // 1024 x 1024, a filtered comparison per pixel
};

struct QualityLevers {
    float renderScale = 1.0f;  // side of the 3D scene's target against the window's (the interface is always full)
    ShadowQuality shadows = ShadowQuality::Full;
    bool filteredTextures = true;  // bilinear within the nearest mip level; off: the nearest texel of it
    bool fog = true;               // the scene's own fog (off: none even where the scene asks for it)
    bool fullSky = true;           // the sky's gradient; off: one flat colour between its horizon and top
    // Meshes and chunks whose near side lies beyond this many metres are not drawn (0: no limit but the
    // camera's far plane). With fog on, never nearer than where the fog closes.
    float drawDistance = 0.0f;
    // Scale on the distance beyond which distant chunks are drawn from their clustered triangles (1: where half
    // a unit shows under a pixel).
    float detailDistance = 1.0f;
};

// The table: Low, Medium and High's levers. Auto has none of its own: it uses those of the preset it runs at.
const QualityLevers& leversOf(QualityPreset preset);

// "Low", "Medium", "High", "Auto".
std::string_view presetName(QualityPreset preset);
// Case-insensitive: "low", "High"...; nothing for anything else.
std::optional<QualityPreset> parsePreset(std::string_view text);

// One step cheaper or dearer (Low and High stay where they are); Auto is not a step.
QualityPreset cheaperPreset(QualityPreset p);
QualityPreset dearerPreset(QualityPreset p);

}  // namespace kb
