/*
 * Queues labels and boxes with the current world's rendering service, or drops them when there is
 * none.
 */
#include "platform/render/ImmediateUi.h"

#include <string>

#include "platform/render/RenderService.h"
#include "platform/ui/TextMetrics.h"

namespace kb {
namespace {

// The text is copied into a string, so the caller's buffer need not outlive the call.
void addInterface(InterfaceDraw::Kind kind, const Rect& rect, std::string_view text) {
    if (RenderService* s = RenderService::ofCurrentWorld())
        s->addInterface(InterfaceDraw{kind, rect, std::string(text)});
}

}  // namespace

void ImmediateUi::label(const Rect& rect, std::string_view text) {
    addInterface(InterfaceDraw::Kind::Label, rect, text);
}

void ImmediateUi::box(const Rect& rect, std::string_view text) { addInterface(InterfaceDraw::Kind::Box, rect, text); }

// Padding counts on both sides: text measuring 100 x 24 gives 104 x 28.
Vector2 ImmediateUi::labelSize(std::string_view text) {
    const Vector2 t = measureText(text, kFontSize);  // the interface font, as a window draws it
    return {t.x + 2.0f * kPadding, t.y + 2.0f * kPadding};
}

}  // namespace kb
