#include "platform/render/GraphicsQuality.h"

#include <algorithm>
#include <cctype>

namespace kb {
namespace {

// What each preset sets, cheapest first. The costs behind the choices are in docs/rendering.md.
const QualityLevers kTable[] = {
    // Low: the scene at half size, no shadows, nearest texels, a flat sky, the fog closing by 200 m and nothing
    // drawn beyond, distant chunks clustered from a quarter of the distance (a frame's fixed cost is triangles).
    {0.5f, ShadowQuality::Off, false, true, false, 200.0f, 0.25f},
    // Medium: 75 %, cheaper shadows, the full sky, the fog closing by 400 m, clustering from 60 %.
    {0.75f, ShadowQuality::Cheap, true, true, true, 400.0f, 0.6f},
    // High: the full look.
    {1.0f, ShadowQuality::Full, true, true, true, 0.0f, 1.0f},
};

}  // namespace

const QualityLevers& leversOf(QualityPreset preset) {
    switch (preset) {
        case QualityPreset::Low: return kTable[0];
        case QualityPreset::Medium: return kTable[1];
        case QualityPreset::High:
        case QualityPreset::Auto: break;
    }
    return kTable[2];
}

std::string_view presetName(QualityPreset preset) {
    switch (preset) {
        case QualityPreset::Low: return "Low";
        case QualityPreset::Medium: return "Medium";
        case QualityPreset::High: return "High";
        case QualityPreset::Auto: break;
    }
    return "Auto";
}

std::optional<QualityPreset> parsePreset(std::string_view text) {
    const auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (QualityPreset p : {QualityPreset::Low, QualityPreset::Medium, QualityPreset::High, QualityPreset::Auto})
        if (same(presetName(p), text)) return p;
    return std::nullopt;
}

QualityPreset cheaperPreset(QualityPreset p) {
    return p == QualityPreset::High ? QualityPreset::Medium : p == QualityPreset::Auto ? p : QualityPreset::Low;
}

QualityPreset dearerPreset(QualityPreset p) {
    return p == QualityPreset::Low ? QualityPreset::Medium : p == QualityPreset::Auto ? p : QualityPreset::High;
}

}  // namespace kb
