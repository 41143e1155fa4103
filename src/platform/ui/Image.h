#pragma once
// A picture (or a plain coloured rect when it has no sprite). Scale and rotation are those of its transform.
#include <string>

#include "platform/ui/Graphic.h"

namespace kb {

class Image : public Graphic {
public:
    // Texture path under assets/ (empty: a plain rect of `color`).
    std::string sprite;
    // Part shown from the left, 0..1 (bars).
    float fillAmount = 1.0f;
    bool preserveAspect = false;

    static void describe(TypeBuilder<Image>& t) {
        describeGraphic(t);
        t.field("sprite", &Image::sprite)
            .field("fillAmount", &Image::fillAmount)
            .field("preserveAspect", &Image::preserveAspect);
    }
};

}  // namespace kb
