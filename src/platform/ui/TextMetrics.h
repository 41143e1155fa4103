#pragma once
// Measuring text in the interface font (the font of the canvas widgets and the immediate-mode label and box).
#include <string_view>

#include "platform/Math.h"

namespace kb {

// Size in pixels of a text at `fontSize` pixels per line: the width of its longest line, and lines x fontSize
// high (an empty text is one line). The measure a window draws with, also headless.
Vector2 measureText(std::string_view text, float fontSize);

}  // namespace kb
