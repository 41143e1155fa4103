#include "engine/ui/UiFont.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "platform/Log.h"

namespace kb::engine {
namespace {

// Pixel sizes baked into the atlas; other sizes scale the nearest larger face down (at most by 1/1.4).
constexpr float kBakedSizes[] = {14, 18, 24, 32, 44, 60, 84};

std::string findFontFile() {
    const std::filesystem::path candidates[] = {
        std::filesystem::path(KB_ASSET_DIR) / "fonts" / "DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    };
    for (const auto& p : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

}  // namespace

UiFont& UiFont::shared() {
    static UiFont* font = new UiFont();  // never destroyed: ImGui contexts may still refer to it at exit
    return *font;
}

UiFont::UiFont() : atlas_(IM_NEW(ImFontAtlas)()) {
    atlas_->TexGlyphPadding = 2;  // scaled faces sample a texel beyond the glyph
    const std::string file = findFontFile();
    if (!file.empty()) {
        for (float size : kBakedSizes) {
            ImFontConfig cfg;
            cfg.OversampleH = size < 30 ? 2 : 1;
            cfg.OversampleV = 1;
            if (ImFont* f = atlas_->AddFontFromFileTTF(file.c_str(), size, &cfg, atlas_->GetGlyphRangesDefault()))
                faces_.emplace_back(size, f);
        }
    }
    if (faces_.empty()) {
        log::warning(
            "the interface font DejaVu Sans is missing (tools/setup installs fonts-dejavu-core); text is drawn "
            "with a built-in bitmap font");
        ImFont* f = atlas_->AddFontDefault();
        faces_.emplace_back(f->FontSize, f);
        source_ = "built-in";
    } else {
        source_ = file;
    }
    atlas_->Build();
}

ImFont* UiFont::faceFor(float pixelSize) const {
    for (const auto& [size, face] : faces_)
        if (size >= pixelSize * 0.97f) return face;
    return faces_.back().second;
}

Vector2 UiFont::measure(std::string_view text, float pixelSize) const {
    if (!(pixelSize > 0) || !std::isfinite(pixelSize)) return {0, 0};
    const ImVec2 s =
        faceFor(pixelSize)->CalcTextSizeA(pixelSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    // Whole pixels, as ImGui rounds its own text sizes.
    return {std::floor(s.x + 0.95f), s.y};
}

}  // namespace kb::engine
