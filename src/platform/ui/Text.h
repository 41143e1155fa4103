#pragma once
// A text label in the interface font. `fontSize` is the line height in canvas units; lines wrap at the width of the
// rect and may run past its top and bottom; `alignment` places the block in the rect.
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextMetrics.h"

namespace kb {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
template <>
struct EnumNames<TextAlignment> {
    static constexpr const char* names[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                            "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 24;
    TextAlignment alignment = TextAlignment::MiddleCenter;

    void setText(std::string t) { text = std::move(t); }

    static void describe(TypeBuilder<Text>& t) {
        describeGraphic(t);
        t.field("text", &Text::text).field("fontSize", &Text::fontSize).field("alignment", &Text::alignment);
    }
};

}  // namespace kb
