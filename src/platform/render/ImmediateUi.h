#pragma once
// Immediate-mode interface drawing for onInterfacePass. Rects are in pixels with the origin at the top-left of
// the screen and y running down (screen points from Camera run up: y = screen height - screen y).
//
// Style: a label is white text with 2 pixels of padding on each side, drawn from the rect's top-left and clipped
// to the rect; a box is a dark translucent panel with its text centred at the top. Text is the interface font
// (the one the canvas widgets use) with 24-pixel lines; rects are window pixels, not scaled.
#include <string_view>

#include "platform/Math.h"

namespace kb {

class ImmediateUi {
public:
    static constexpr float kFontSize = 24.0f;  // pixels per line
    static constexpr float kPadding = 2.0f;

    static void label(const Rect& rect, std::string_view text);
    static void box(const Rect& rect, std::string_view text);
    // The size of a label holding the text (the default "label" style): text size plus padding.
    static Vector2 labelSize(std::string_view text);
};

}  // namespace kb
