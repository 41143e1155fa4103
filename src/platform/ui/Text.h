#pragma once
// A text label.
#include <string>

#include "platform/ui/Graphic.h"

namespace kb {

enum class TextAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
template <>
struct EnumNames<TextAlignment> {
    static constexpr const char* names[] = {"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
                                            "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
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
