/*
 * Measures text for platform code with the one shared interface font.
 */
#include "platform/ui/TextMetrics.h"

#include "engine/ui/UiFont.h"

namespace kb {
Vector2 measureText(std::string_view text, float fontSize) { return engine::UiFont::shared().measure(text, fontSize); }
}  // namespace kb
