/*
 * Builds a JSON snapshot of the interface as the last layout left it. The screen size and pixel
 * ratio are read once into a Frame; a shown full-screen ad then ends the dump early, otherwise the
 * widgets are walked in drawing order and one object may add a control, a text or both. Rectangles
 * and hit tests stay in drawable pixels with y up, and putRect turns them into points from the top
 * left only on writing.
 */
#include "engine/ui/LayoutDump.h"

#include <nlohmann/json.hpp>

#include "engine/ads/AdOverlay.h"
#include "engine/ui/UiSystem.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace kb::engine {
namespace {

struct Frame {
    float height = 0;  // drawable pixels
    float ppp = 1;
};

// Flips y as well as scaling: with height 800 and ppp 2, a rect at y 100 and 60 high has its top
// at 800 - 100 - 60 = 640 pixels, so y is written as 320.
void putRect(nlohmann::json& j, const Rect& r, const Frame& f) {
    j["x"] = r.x / f.ppp;
    j["y"] = (f.height - r.y - r.height) / f.ppp;
    j["width"] = r.width / f.ppp;
    j["height"] = r.height / f.ppp;
}

// Walks up from the hit object, so a press that lands on a child, such as a label in a button,
// still counts as the control's own. A null hit is within nothing.
bool within(const GameObject* hit, const GameObject& control) {
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &control) return true;
    return false;
}

// The comparisons are strict: rectangles that only share an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// What takes the presses at the centre or at the inner corners (a quarter in) of the control, if not itself.
nlohmann::json coveredBy(const UiSystem& ui, const AdOverlay* ads, GameObject& control, const Rect& r) {
    // Any overlap with a banner counts, even one that misses all the sampled points below, and a
    // banner is named before any widget.
    if (ads)
        for (const auto& banner : ads->banners())
            if (overlaps(banner.rect, r)) return "banner " + banner.adUnitId;
    for (const auto& [fx, fy] :
         {std::pair{0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}}) {
        GameObject* hit = ui.hitTest({r.x + r.width * fx, r.y + r.height * fy});
        // The first point that lands outside the control decides. "nothing" means no widget takes
        // a press there, while the null at the end means the control takes all five.
        if (!within(hit, control)) return hit ? nlohmann::json(hit->name()) : nlohmann::json("nothing");
    }
    return nullptr;
}

// The order decides for an object with several of these: an active button hides a trigger beside
// it, but a button that is not interactable falls through and may still be reported as "touch".
const char* controlKind(GameObject& g) {
    if (auto* b = g.getComponent<Button>(); b && b->interactable && b->isActiveAndEnabled()) return "button";
    if (auto* s = g.getComponent<Slider>(); s && s->interactable && s->isActiveAndEnabled()) return "slider";
    if (auto* t = g.getComponent<PointerEventTrigger>(); t && t->isActiveAndEnabled()) return "touch";
    return nullptr;
}

void addGameWidgets(const UiSystem& ui, const AdOverlay* ads, const Frame& f, nlohmann::json& out) {
    ui.forEachInDrawingOrder([&](GameObject& g) {
        UiRect* rect = g.getComponent<UiRect>();
        // Leaves out this object only; the walk still goes on to its children.
        if (!rect || !rect->enabled()) return;
        const Rect r = rect->screenRect();
        if (const char* kind = controlKind(g)) {
            nlohmann::json c = {{"name", g.name()}, {"kind", kind}, {"coveredBy", coveredBy(ui, ads, g, r)}};
            putRect(c, r, f);
            out["controls"].push_back(c);
        }
        Text* text = g.getComponent<Text>();
        if (!text || !text->isActiveAndEnabled() || text->text.empty() || text->color.a <= 0) return;
        const Canvas* canvas = g.getComponentInParent<Canvas>();
        const auto designed = static_cast<float>(text->fontSize);
        // The drawn size is in canvas units, so the canvas scale brings it to pixels before ppp
        // turns it into points.
        const float size = canvas ? canvas->drawnFontSize(designed) * canvas->scaleFactor() : designed;
        nlohmann::json t = {{"name", g.name()}, {"text", text->text}, {"size", size / f.ppp}};
        putRect(t, r, f);
        out["texts"].push_back(t);
    });
}

}  // namespace

std::string layoutDump(World& world) {
    const Vector2 screen = world.input().screenSize();
    const Frame f{screen.y, world.input().pixelsPerPoint()};
    // Both arrays exist from the start, so a reader finds the keys even when there is no interface
    // or no widget.
    nlohmann::json out = {{"scene", world.activeSceneName()},    {"index", world.activeSceneBuildIndex()},
                          {"width", screen.x / f.ppp},           {"height", screen.y / f.ppp},
                          {"controls", nlohmann::json::array()}, {"texts", nlohmann::json::array()}};
    const AdOverlay* ads = world.service<AdOverlay>();
    if (ads && ads->fullScreenAd()) {
        // A full-screen ad covers the game: its close button is the one control.
        nlohmann::json c = {{"name", "AdClose"}, {"kind", "button"}, {"coveredBy", nullptr}};
        putRect(c, ads->fullScreenAd()->closeButton, f);
        out["controls"].push_back(c);
        return out.dump();
    }
    if (const UiSystem* ui = UiSystem::of(world)) addGameWidgets(*ui, ads, f, out);
    return out.dump();
}

}  // namespace kb::engine
