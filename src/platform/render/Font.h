#pragma once
// The engine's one font: a small segment font (ASCII 32..126) built from axis-aligned quads, shared by the 3D
// text, the immediate-mode interface and the overlays, so sizes measured headless match what a window draws.
// Units are font pixels: a line is `kLineHeight` high, x runs right and y runs down from the block's top-left.
// Other characters are drawn as '?' (tabs as a space; carriage returns are dropped).
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace kb::font {

inline constexpr float kLineHeight = 12.0f;

enum class Align { Left, Center, Right };

struct Quad {
    float x0, y0, x1, y1;
};

// The text as the font draws it (unsupported characters replaced).
std::string sanitize(std::string_view text);
float lineWidth(std::string_view line);
// Width of the longest line and height of all lines (lineSpacing scales the distance between lines).
Vector2 measure(std::string_view text, float lineSpacing = 1.0f);
// The quads of the text; lines are aligned within the width of the longest line.
std::vector<Quad> layout(std::string_view text, Align align = Align::Left, float lineSpacing = 1.0f);

}  // namespace kb::font
