#pragma once
// The interface font: DejaVu Sans (Debian's fonts-dejavu-core, installed by tools/setup, or a copy at
// assets/fonts/DejaVuSans.ttf), baked at a few sizes into one Dear ImGui font atlas shared by every window's
// interface. Built on first use, also headless, so text measured in tests is what a window draws. Without the
// file it falls back (with one warning) to ImGui's built-in bitmap font, scaled.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

struct ImFont;
struct ImFontAtlas;

namespace kb::engine {

class UiFont {
public:
    // The process-wide font (thread-safe to get; drawing and measuring happen on the main thread).
    static UiFont& shared();

    ImFontAtlas* atlas() const { return atlas_; }
    // The baked face that draws `pixelSize` best: the smallest at least that large, else the largest.
    ImFont* faceFor(float pixelSize) const;
    // Width of the longest line and lines × pixelSize, in pixels (an empty text is one line high).
    Vector2 measure(std::string_view text, float pixelSize) const;
    // The font file in use, or "built-in".
    const std::string& source() const { return source_; }

private:
    UiFont();
    ImFontAtlas* atlas_ = nullptr;                  // lives for the process: windows and draw lists point into it
    std::vector<std::pair<float, ImFont*>> faces_;  // by size, ascending
    std::string source_;
};

}  // namespace kb::engine
