#pragma once
// What the widgets that draw share: a colour and whether they catch pointer presses.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace kb {

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    // Catches pointer presses over its rect (and so hides what lies under it from them).
    bool raycastTarget = true;

protected:
    template <class C>
    static void describeGraphic(TypeBuilder<C>& t) {
        t.template field<Color>("color", &C::color).template field<bool>("raycastTarget", &C::raycastTarget);
    }
};

}  // namespace kb
