#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/ui/LayoutDump.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// At 2560x1440 drawable pixels the canvas scale is 2; at 2 pixels per point the layout reads in reference units.
// "Play" is free, "Gear" lies under the translucent panel "Sheet" (drawn later, catching presses), "Steer" is a
// held touch control, "Title" a text of line height 24; "Hidden" is inactive and "Dim" faded out of reach.
constexpr const char* kScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
  {"id": "play", "name": "Play", "parent": "canvas", "components": [
     {"type": "UiRect", "anchoredPosition": [-300, 0], "sizeDelta": [200, 100]}, {"type": "Image"}, {"type": "Button"}]},
  {"id": "gear", "name": "Gear", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-30, -30], "sizeDelta": [40, 40]},
     {"type": "Image"}, {"type": "Button"}]},
  {"id": "steer", "name": "Steer", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [100, 100], "sizeDelta": [120, 120]},
     {"type": "Image"}, {"type": "PointerEventTrigger"}]},
  {"id": "dim", "name": "Dim", "parent": "canvas", "components": [
     {"type": "UiRect", "anchoredPosition": [300, 0], "sizeDelta": [100, 100]}, {"type": "Image"},
     {"type": "Button", "interactable": false}]},
  {"id": "hidden", "name": "Hidden", "parent": "canvas", "active": false, "components": [
     {"type": "UiRect", "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]},
  {"id": "title", "name": "Title", "parent": "canvas", "components": [
     {"type": "UiRect", "anchoredPosition": [0, 200], "sizeDelta": [400, 40]}, {"type": "Text", "text": "GARAGE", "fontSize": 24}]},
  {"id": "sheet", "name": "Sheet", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-100, -100], "sizeDelta": [300, 300]},
     {"type": "Panel", "color": [0, 0, 0, 0.3]}]}
]})";

const nlohmann::json* named(const nlohmann::json& list, const std::string& name) {
    for (const auto& item : list)
        if (item["name"] == name) return &item;
    return nullptr;
}

TEST(LayoutDump, ControlsInPointsWithWhatCoversThemAndTextSizes) {
    test::TestWorld w;
    w->input().setScreenSize({2560, 1440});
    w->input().setPixelsPerPoint(2.0f);
    w.load(kScene, 4);
    w.step();
    const nlohmann::json d = nlohmann::json::parse(engine::layoutDump(w.world()));
    EXPECT_EQ(d["index"], 4);
    EXPECT_DOUBLE_EQ(d["width"].get<double>(), 1280);
    EXPECT_DOUBLE_EQ(d["height"].get<double>(), 720);

    const auto& controls = d["controls"];
    EXPECT_EQ(controls.size(), 3u) << controls.dump();
    EXPECT_EQ(named(controls, "Dim"), nullptr);
    EXPECT_EQ(named(controls, "Hidden"), nullptr);
    const auto* play = named(controls, "Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ((*play)["kind"], "button");
    EXPECT_TRUE((*play)["coveredBy"].is_null());
    // Centred 300 to the left, 200x100, origin at the top left.
    EXPECT_NEAR((*play)["x"].get<double>(), 640 - 300 - 100, 1e-3);
    EXPECT_NEAR((*play)["y"].get<double>(), 360 - 50, 1e-3);
    EXPECT_NEAR((*play)["width"].get<double>(), 200, 1e-3);
    EXPECT_NEAR((*play)["height"].get<double>(), 100, 1e-3);
    const auto* gear = named(controls, "Gear");
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ((*gear)["coveredBy"], "Sheet");
    EXPECT_NEAR((*gear)["y"].get<double>(), 10, 1e-3);
    const auto* steer = named(controls, "Steer");
    ASSERT_NE(steer, nullptr);
    EXPECT_EQ((*steer)["kind"], "touch");

    const auto* title = named(d["texts"], "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR((*title)["size"].get<double>(), 24, 1e-3);
    EXPECT_EQ((*title)["text"], "GARAGE");

    // On a dense phone screen the same layout halves in points: what a test must find too small.
    w->input().setScreenSize({1280, 720});
    w.step();
    const nlohmann::json small = nlohmann::json::parse(engine::layoutDump(w.world()));
    EXPECT_NEAR((*named(small["texts"], "Title"))["size"].get<double>(), 12, 1e-3);
    EXPECT_NEAR((*named(small["controls"], "Gear"))["width"].get<double>(), 20, 1e-3);
}

// A phone's notch and home bar: the canvas lays out inside the safe area, so a control anchored to the top right
// corner moves in by the insets (points, at 3 pixels per point).
TEST(LayoutDump, CanvasesKeepTheSafeAreaClear) {
    test::TestWorld w;
    w->input().setScreenSize({2532, 1170});
    w->input().setPixelsPerPoint(3.0f);
    w.load(kScene);
    w.step();
    const auto before = nlohmann::json::parse(engine::layoutDump(w.world()));
    const auto* gear = named(before["controls"], "Gear");
    ASSERT_NE(gear, nullptr);
    UiSystem::of(w.world())->setSafeArea({47, 10, 47, 21});
    w.step();
    const auto after = nlohmann::json::parse(engine::layoutDump(w.world()));
    const auto* moved = named(after["controls"], "Gear");
    ASSERT_NE(moved, nullptr);
    EXPECT_LE((*moved)["x"].get<double>() + (*moved)["width"].get<double>(), 844 - 47 + 1e-3);
    EXPECT_GE((*moved)["y"].get<double>(), 10 - 1e-3);
    EXPECT_GT((*gear)["x"].get<double>(), (*moved)["x"].get<double>());
    const auto* steer = named(after["controls"], "Steer");
    EXPECT_GE((*steer)["x"].get<double>(), 47 - 1e-3);
    EXPECT_LE((*steer)["y"].get<double>() + (*steer)["height"].get<double>(), 390 - 21 + 1e-3);
}

}  // namespace
