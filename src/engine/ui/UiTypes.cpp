// Registers the user-interface component types by the names that scene files use.
#include "platform/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchRect.h"
#include "platform/ui/UiRect.h"

namespace kb {

namespace {
void registerUiTypes(TypeRegistry& r) {
    r.add<Canvas>("Canvas");
    r.add<UiRect>("UiRect");
    r.add<TouchRect>("TouchRect");
    r.add<Text>("Text");
    r.add<Image>("Image");
    r.add<Panel>("Panel");
    r.add<Button>("Button");
    r.add<Slider>("Slider");
    r.add<PointerEventTrigger>("PointerEventTrigger");
}
}  // namespace
KB_REGISTER_TYPES(registerUiTypes)

}  // namespace kb
