#pragma once
// The headless half of the user interface: lays out the widgets of every canvas, hit-tests the pointers of
// kb::Input (mouse button 0 and touches; the mouse starts no press while fingers are down, as a window's left
// button also plays finger 0) against their rects and delivers pointer events and button clicks.
// It runs in the render phase of each frame, before the interface pass; the window draws the same widgets
// (engine/ui/InterfaceLayer, docs/ui.md).
#include <functional>
#include <vector>

#include "engine/ui/UiFocus.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/TouchRect.h"
#include "platform/ui/UiRect.h"

namespace kb {

// Places transforms from anchored rects (friend of Canvas and UiRect).
class UiLayout {
public:
    // The smallest control and text of a touch screen, in points (CSS pixels in a page).
    struct TouchSizes {
        float control = 44.0f;
        float text = 12.0f;
    };
    // The canvas spans `area` (drawable pixels, origin at the bottom left: the screen less its safe-area insets).
    // With `touch` it lays out for a touch screen of `pixelsPerPoint`: the reference turned to the screen's
    // shape, a TouchRect standing in for the UiRect of an object that has one for that shape, every control
    // grown to the smallest size a finger hits (about its centre, kept inside its parent where it fits) and
    // every text drawn at least at the smallest readable size.
    static void layoutCanvas(Canvas& canvas, const Rect& area, const TouchSizes* touch = nullptr,
                             float pixelsPerPoint = 1.0f);

private:
    struct Fit {
        float minControl = 0;                 // canvas units; 0 but on a touch screen
        bool touch = false, upright = false;  // a touch screen, upright or on its side: a TouchRect may stand in
    };
    static void layoutChildren(Transform& parent, const Rect& parentRect, const Fit& fit);
    static void place(UiRect& r, const Rect& parentRect, float minControl, TouchRect* touch);
};

class UiSystem final : public WorldSystem {
public:
    explicit UiSystem(World& world) : world_(world) {}
    static UiSystem* of(const World& world);

    void render() override { update(); }
    void sceneReplaced() override { layout(); }

    // Layout, then the pointers of this frame's input (only while the world is playing).
    void update();
    void layout();
    void layout(Canvas& canvas) const;
    // The topmost active widget under a screen point that catches presses, or null.
    GameObject* hitTest(Vector2 screenPoint) const;
    // Active canvases, lowest sorting order first (the drawing order).
    std::vector<Canvas*> canvases() const;
    // Every active object under the canvases, in drawing order (parents before children, later siblings on top).
    void forEachInDrawingOrder(const std::function<void(GameObject&)>& fn) const;

    // The widget keyboard or controller navigation has focused (shown), or null.
    GameObject* focused() const { return focus_.focused(); }

    // Movement (pixels) after which a pressed pointer starts dragging instead of clicking.
    float dragThreshold = 5.0f;

    // The edges of the screen the canvases keep clear (a phone's notch, rounded corners and home bar), in points
    // of Input::pixelsPerPoint; none on a desktop. The page sets them from env(safe-area-inset-*).
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    void setSafeArea(const Insets& insets) { safeArea_ = insets; }
    // The screen less the insets, in drawable pixels with the origin at the bottom left.
    Rect safeRect() const;

    // A touch screen (Input::touchScreen: a phone's or a tablet's page) lays out in physical units
    // (UiLayout::layoutCanvas) with these smallest sizes; a desktop window keeps the reference's look.
    UiLayout::TouchSizes touchSizes;

    void addCanvas(Canvas& c);
    void removeCanvas(const Canvas& c);

private:
    struct Pointer {
        int id = 0;
        Vector2 pressPosition, lastPosition;
        Handle<GameObject> downTarget, upTarget, dragTarget, clickTarget;
        bool dragging = false;
    };
    void press(int id, Vector2 position);
    void move(int id, Vector2 position);
    void release(int id, Vector2 position);
    Pointer* find(int id);

    World& world_;
    std::vector<Handle<Canvas>> canvases_;
    std::vector<Pointer> pointers_;
    UiFocus focus_;
    Insets safeArea_;
};

}  // namespace kb
