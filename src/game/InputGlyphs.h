#pragma once
// How the game draws a key or a pad's button where it names one (the controls pages, the tutorial): a badge with
// the glyph the pad prints on it, in the pad's colours (A green, B red, X blue, Y yellow, round; the shoulders,
// triggers and the rest dark), or a light key cap with the key's name.
#include <string>

#include "platform/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace input_glyphs {

// Paints `badge` and its `label` (either may be null) as the glyph of `button` or the cap of `key`.
void showPad(kb::Image* badge, kb::Text* label, kb::PadButton button);
void showKey(kb::Image* badge, kb::Text* label, kb::Key key);

// A key's name as a player reads it: "Left Shift", "Up Arrow", "7", "W".
std::string keyLabel(kb::Key key);

}  // namespace input_glyphs
