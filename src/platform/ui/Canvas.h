#pragma once
// The root of a screen-space user interface. Widgets are objects under it; their rects are laid out at a reference
// resolution (1280x720 by default) and scaled to the screen, so the canvas's world space is screen pixels
// (origin bottom-left) and a widget's world position is where its pivot is on the screen.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace kb {

class Canvas : public Component {
public:
    Vector2 referenceResolution{1280, 720};
    // 0 scales with the screen width, 1 with its height, between blends the two (logarithmically); on an
    // upright screen never beyond the width's scale, so a phone in portrait shows all of the reference's width.
    float matchWidthOrHeight = 0.5f;
    // Canvases with a higher order are drawn over, and take pointer presses before, lower ones.
    int sortingOrder = 0;

    // Screen pixels per canvas unit for a screen of this size.
    float scaleFactorFor(Vector2 screen) const;
    // On a touch screen the reference, turned to the screen's shape (720x1280 on an upright one), fits inside
    // it whole: the layout keeps its proportions at any phone's shape, and a control is sized in points.
    float touchScaleFactorFor(Vector2 screen) const;
    // Last laid-out scale factor and size in canvas units.
    float scaleFactor() const { return scale_; }
    Vector2 size() const { return size_; }
    // The smallest control and text on this screen, in canvas units: 0 but on a touch screen, where a control
    // is at least a fingertip (UiSystem::TouchSizes) and a text readable at arm's length.
    float minControlSize() const { return minControl_; }
    float drawnFontSize(float designed) const { return designed > minFont_ ? designed : minFont_; }

    void onEnabled() override;
    void onDisabled() override;
    static void describe(TypeBuilder<Canvas>& t);

private:
    friend class UiLayout;
    float scale_ = 1.0f;
    Vector2 size_{1280, 720};
    float minControl_ = 0.0f, minFont_ = 0.0f;
};

}  // namespace kb
