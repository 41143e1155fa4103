#pragma once
// What a player touches and reads on screen, for tests that check a layout on a phone: every visible control
// (button, slider, held touch control, the ad's close button) with its rectangle and what covers it, and every
// visible text with its line height. Sizes are in points (CSS pixels in a page, window points on the desktop),
// origin at the top left. The desktop writes it with --dump-layout FILE, the page answers kb_layout_dump.
#include <string>

#include "platform/World.h"

namespace kb::engine {

// JSON: {"scene": NAME, "index": N, "width": W, "height": H, "controls": [{"name", "kind", "x", "y", "width",
// "height", "coveredBy": NAME or null}], "texts": [{"name", "text", "size", "x", "y", "width", "height"}]}.
// Points from the drawable's pixels by the input's pixelsPerPoint (the device pixel ratio).
std::string layoutDump(World& world);

}  // namespace kb::engine
