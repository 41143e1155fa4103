#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/ui/LayoutDump.h"
#include "engine/ui/UiSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TouchRect.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// "Gear" (40x40) sits in the top right corner, "Play" (200x90) at the bottom right, "Volume" a slider bar 24
// high and "Bar" one that only shows progress; "Note" a text of line height 14.
constexpr const char* kScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
  {"id": "gear", "name": "Gear", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-4, -4],
      "sizeDelta": [40, 40]}, {"type": "Image"}, {"type": "Button"}]},
  {"id": "play", "name": "Play", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-170, 80],
      "sizeDelta": [200, 90]}, {"type": "Image"}, {"type": "Button"}]},
  {"id": "volume", "name": "Volume", "parent": "canvas", "components": [
     {"type": "UiRect", "sizeDelta": [400, 24]}, {"type": "Slider", "interactable": true}]},
  {"id": "bar", "name": "Bar", "parent": "canvas", "components": [
     {"type": "UiRect", "anchoredPosition": [0, -100], "sizeDelta": [400, 24]}, {"type": "Slider", "interactable": false}]},
  {"id": "note", "name": "Note", "parent": "canvas", "components": [
     {"type": "UiRect", "anchoredPosition": [0, 200], "sizeDelta": [400, 40]}, {"type": "Text", "text": "Hi", "fontSize": 14}]}
]})";

const nlohmann::json& named(const nlohmann::json& list, const std::string& name) {
    for (const auto& item : list)
        if (item["name"] == name) return item;
    static const nlohmann::json none = {{"x", -1}, {"y", -1}, {"width", -1}, {"height", -1}, {"size", -1}};
    ADD_FAILURE() << "no " << name << " in " << list.dump();
    return none;
}

double at(const nlohmann::json& item, const char* field) { return item[field].get<double>(); }

struct Phone {
    Vector2 points;
    float pixelsPerPoint;
};

nlohmann::json dumpOn(test::TestWorld& w, const Phone& p, bool touch) {
    w->input().setScreenSize(p.points * p.pixelsPerPoint);
    w->input().setPixelsPerPoint(p.pixelsPerPoint);
    w->input().setTouchScreen(touch);
    w.step();
    return nlohmann::json::parse(engine::layoutDump(w.world()));
}

}  // namespace

TEST(TouchLayout, TheReferenceTurnsToTheScreenAndFitsInsideIt) {
    Canvas canvas;  // 1280x720
    const struct {
        Vector2 screen;
        float scale;
    } cases[] = {
        {{1280, 720}, 1.0f},                // the reference itself
        {{640, 360}, 0.5f},                 // a small phone on its side
        {{360, 640}, 0.5f},                 // upright: laid out as 720x1280
        {{1170, 2532}, 1170.0f / 720.0f},   // a tall phone: its width decides
        {{2532, 1170}, 1170.0f / 720.0f},   // on its side, its height
        {{1640, 2360}, 2360.0f / 1280.0f},  // a tablet, wider than 9:16: its height decides
        {{2360, 1640}, 2360.0f / 1280.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(canvas.touchScaleFactorFor(c.screen), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
}

// Every control at least 44x44 points and every text at least 12 points on each phone, upright and on its side;
// a grown control keeps its centre, or moves in to stay on screen; a desktop window keeps the designed sizes.
TEST(TouchLayout, ControlsGrowToAFingertipAndTextsToReadableOnEveryPhone) {
    const Phone phones[] = {{{360, 640}, 3}, {{640, 360}, 3}, {{390, 844}, 3}, {{844, 390}, 3}, {{820, 1180}, 2}};
    test::TestWorld w;
    w.load(kScene);
    for (const Phone& p : phones) {
        SCOPED_TRACE(std::to_string(int(p.points.x)) + "x" + std::to_string(int(p.points.y)));
        const nlohmann::json d = dumpOn(w, p, true);
        for (const auto& c : d["controls"]) {
            EXPECT_GE(at(c, "width"), 44 - 1e-3) << c.dump();
            EXPECT_GE(at(c, "height"), 44 - 1e-3) << c.dump();
            EXPECT_GE(at(c, "x"), -1e-3) << c.dump();
            EXPECT_GE(at(c, "y"), -1e-3) << c.dump();
            EXPECT_LE(at(c, "x") + at(c, "width"), p.points.x + 1e-3) << c.dump();
        }
        EXPECT_EQ(d["controls"].size(), 3u);  // the progress bar is no control
        const double pointsPerUnit = Canvas().touchScaleFactorFor(p.points * p.pixelsPerPoint) / p.pixelsPerPoint;
        EXPECT_NEAR(at(named(d["texts"], "Note"), "size"), std::max(12.0, 14 * pointsPerUnit), 1e-3);
    }
}

TEST(TouchLayout, ADesktopWindowKeepsTheDesignedSizes) {
    test::TestWorld w;
    w.load(kScene);
    const nlohmann::json d = dumpOn(w, {{1280, 720}, 1}, false);
    EXPECT_NEAR(at(named(d["controls"], "Gear"), "width"), 40, 1e-3);
    EXPECT_NEAR(at(named(d["controls"], "Volume"), "height"), 24, 1e-3);
    EXPECT_NEAR(at(named(d["texts"], "Note"), "size"), 14, 1e-3);
    // The same world on a touch screen and back: nothing of the growth stays.
    dumpOn(w, {{640, 360}, 3}, true);
    const nlohmann::json again = dumpOn(w, {{1280, 720}, 1}, false);
    EXPECT_EQ(again["controls"].dump(), d["controls"].dump());
}

TEST(TouchLayout, AGrownControlKeepsItsCentreAndTheSliderItsBar) {
    test::TestWorld w;
    w.load(kScene);
    const nlohmann::json d = dumpOn(w, {{640, 360}, 3}, true);  // half a point per unit: 88 units a fingertip
    const auto& volume = named(d["controls"], "Volume");
    EXPECT_NEAR(at(volume, "height"), 44, 1e-3);
    EXPECT_NEAR(at(volume, "y") + at(volume, "height") / 2, 180, 1e-3);   // still centred on the screen
    EXPECT_NEAR(w.component<UiRect>("Volume").designSize().y, 24, 1e-3);  // what the bar is drawn at
    const auto& gear = named(d["controls"], "Gear");  // grown about its centre, then in from the corner
    EXPECT_NEAR(at(gear, "x") + at(gear, "width"), 640, 1e-3);
    EXPECT_NEAR(at(gear, "y"), 0, 1e-3);
    const auto& play = named(d["controls"], "Play");  // tall enough already: as designed
    EXPECT_NEAR(at(play, "width"), 100, 1e-3);
    EXPECT_NEAR(at(play, "height"), 45, 1e-3);
}

// "Play" has a place of its own for an upright phone: there, and only on a touch screen held upright.
TEST(TouchLayout, APlaceForAnUprightTouchScreenStandsInThereOnly) {
    test::TestWorld w;
    w.load(kScene);
    GameObject& play = w.object("Play");
    TouchRect& up = play.addComponent<TouchRect>();
    up.anchorMin = up.anchorMax = {0.5f, 0};
    up.pivot = {0.5f, 0};
    up.anchoredPosition = {0, 40};
    up.sizeDelta = {600, 120};
    const struct {
        Phone phone;
        bool touch;
        double x, y, width, height;  // points
    } cases[] = {
        {{{360, 640}, 3}, true, 30, 640 - 20 - 60, 300, 60},  // 720x1280 units at half a point each
        {{{640, 360}, 3}, true, 640 - 85 - 50, 360 - 40 - 22.5, 100, 45},
        {{{360, 640}, 1},
         false,
         360 - 170 * 0.28125 - 100 * 0.28125,
         640 - (80 + 45) * 0.28125,
         200 * 0.28125,
         90 * 0.28125},  // a desktop window that is taller than wide: as designed
    };
    for (const auto& c : cases) {
        const nlohmann::json d = dumpOn(w, c.phone, c.touch);
        const auto& p = named(d["controls"], "Play");
        EXPECT_NEAR(at(p, "x"), c.x, 1e-2) << d["controls"].dump();
        EXPECT_NEAR(at(p, "y"), c.y, 1e-2);
        EXPECT_NEAR(at(p, "width"), c.width, 1e-2);
        EXPECT_NEAR(at(p, "height"), c.height, 1e-2);
    }
}
