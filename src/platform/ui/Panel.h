#pragma once
// A background for a group of widgets; shown and hidden with its object. It catches the presses that land on it,
// so buttons under an open panel do not fire.
#include "platform/ui/Graphic.h"

namespace kb {

class Panel : public Graphic {
public:
    Panel() { color = Color{0.0f, 0.0f, 0.0f, 0.6f}; }
    // A menu over the screen: while it is shown, keyboard and controller navigation stay inside it.
    bool modal = false;
    static void describe(TypeBuilder<Panel>& t) {
        describeGraphic(t);
        t.field("modal", &Panel::modal);
    }
};

}  // namespace kb
