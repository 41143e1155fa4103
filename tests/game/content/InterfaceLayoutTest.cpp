// Nothing on screen covers anything else, on a wide screen and on an upright phone: at each moment of a level
// (race information under the banner, driving, paused, settings, crashed, the finish chain) the widgets drawn
// side by side and the ad banner share no pixel, and everything drawn lies on the screen. On a touch screen
// every control is a fingertip (44x44 points) that nothing covers and every text reads at 12 points or more;
// upright, a level asks to be turned and waits paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/AdsController.h"
#include "engine/ui/LayoutDump.h"
#include "engine/ui/UiSystem.h"
#include "game/BestRun.h"
#include "game/FinishRecorder.h"
#include "game/Game_over_script.h"
#include "game/LevelTimer.h"
#include "game/SplitGate.h"
#include "game/finishScript.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
#include "tests/game/content/GameContentFixture.h"

using namespace kb;

namespace {

struct Drawn {
    std::string name;
    Rect rect;
};

std::string text(const Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.width)) +
           "x" + std::to_string(int(r.height)) + ")";
}

bool overlap(const Rect& a, const Rect& b) {
    constexpr float kSlack = 0.5f;  // pixels: edges that touch do not cover each other
    return a.x + a.width > b.x + kSlack && b.x + b.width > a.x + kSlack && a.y + a.height > b.y + kSlack &&
           b.y + b.height > a.y + kSlack;
}

struct Screen {
    Vector2 pixels;
    float pixelsPerPoint = 1;
    bool touch = false;
};

class InterfaceLayout : public GameContent, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override {
        GameContent::SetUp();
        world->input().setScreenSize(GetParam().pixels);
        world->input().setPixelsPerPoint(GetParam().pixelsPerPoint);
        world->input().setTouchScreen(GetParam().touch);
        world->loadScene(kHome);  // the ads controller lives from here on
        world->step();
    }
    bool uprightTouch() const { return world->input().uprightTouchScreen(); }
    // A touch screen's sizes, from the layout dump (points): what a finger presses and what an eye reads.
    void expectFingertips() {
        if (!world->input().touchScreen()) return;
        const nlohmann::json d = nlohmann::json::parse(engine::layoutDump(*world));
        for (const auto& c : d["controls"]) {
            EXPECT_GE(c["width"].get<double>(), 44 - 1e-3) << c.dump();
            EXPECT_GE(c["height"].get<double>(), 44 - 1e-3) << c.dump();
            EXPECT_TRUE(c["coveredBy"].is_null()) << c.dump() << " among " << d["controls"].dump();
        }
        for (const auto& t : d["texts"]) EXPECT_GE(t["size"].get<double>(), 12 - 1e-3) << t.dump();
    }
    // Upright, a level shows only the prompt to turn the phone, over every control.
    void expectTurnPrompt(const std::string& moment) {
        SCOPED_TRACE(moment);
        ASSERT_TRUE(shown("RotatePrompt"));
        const nlohmann::json d = nlohmann::json::parse(engine::layoutDump(*world));
        for (const auto& c : d["controls"])
            EXPECT_EQ(c["coveredBy"].get<std::string>().rfind("RotatePrompt", 0), 0u) << c.dump();
        for (const auto& t : d["texts"]) {
            if (t["name"].get<std::string>().rfind("RotatePrompt", 0) == 0) {
                EXPECT_GE(t["size"].get<double>(), 12 - 1e-3) << t.dump();
            }
        }
    }
    static bool draws(const GameObject& g) {
        const Graphic* gr = g.getComponent<Graphic>();
        return gr && g.getComponent<UiRect>() && g.activeInHierarchy() && gr->color.a > 0.0f;
    }
    // Widens `r` to what everything shown inside `g` draws over (a child may reach past its parent).
    static void reach(const GameObject& g, Rect& r) {
        const Transform& t = g.transform();
        for (int i = 0; i < t.childCount(); ++i) {
            const GameObject& c = t.child(i)->gameObject();
            if (!c.activeInHierarchy()) continue;
            if (draws(c)) {
                const Rect b = c.getComponent<UiRect>()->screenRect();
                const float x0 = std::min(r.x, b.x), y0 = std::min(r.y, b.y);
                r = {x0, y0, std::max(r.x + r.width, b.x + b.width) - x0,
                     std::max(r.y + r.height, b.y + b.height) - y0};
            }
            reach(c, r);
        }
    }
    // The outermost drawn widgets: shown, drawing something, and not drawn inside another drawn widget (a panel's
    // contents are its own business, but count where they reach). Transparent hit areas draw nothing.
    std::vector<Drawn> outermost() {
        std::vector<Drawn> out;
        UiSystem::of(*world)->layout();
        world->forEachObject([&](GameObject& g) {
            if (!draws(g)) return;
            for (Transform* p = g.transform().parent(); p; p = p->parent())
                if (draws(p->gameObject())) return;
            Rect r = g.getComponent<UiRect>()->screenRect();
            reach(g, r);
            out.push_back({g.name(), r});
        });
        return out;
    }
    void expectClear(const std::string& moment) {
        SCOPED_TRACE(moment);
        const std::vector<Drawn> drawn = outermost();
        const Vector2 screen = world->input().screenSize();
        const AdsController* ads = AdsController::instance.get();
        const Rect banner = ads ? ads->bannerRect() : Rect{};
        for (size_t i = 0; i < drawn.size(); ++i) {
            const Rect& a = drawn[i].rect;
            EXPECT_TRUE(a.x >= -0.5f && a.y >= -0.5f && a.x + a.width <= screen.x + 0.5f &&
                        a.y + a.height <= screen.y + 0.5f)
                << drawn[i].name << " leaves the screen";
            if (banner.height > 0.0f) {
                EXPECT_FALSE(overlap(a, banner)) << drawn[i].name << " lies under the banner";
            }
            for (size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(overlap(a, drawn[j].rect)) << drawn[i].name << " " << text(a) << " and " << drawn[j].name
                                                        << " " << text(drawn[j].rect) << " overlap";
        }
        expectFingertips();
    }
    LevelTimer& timer() { return *world->findFirst<LevelTimer>(); }
    void startWithTheBanner() {
        ASSERT_NO_FATAL_FAILURE(openLevelWithTheBanner(kFirstLevel));
        expectClear("race information under the banner");
        tapKey(Key::Escape);  // the information holds the level already: no pause menu over it
        expectClear("race information, Escape pressed");
    }
    void race() {
        click("Info_ok");
        ASSERT_TRUE(stepUntil([&] { return timer().racing(); }, 4.0f));
        world->step();
    }
};

TEST_P(InterfaceLayout, MenusDrivingPausedAndTheSettingsLeaveEverythingInView) {
    // a best run of level 1 to race, so the difference from it and a split show while driving
    BestRun::keep(store(), "9", "C", GhostRun{0, 3000, {100, 200, 300}, std::vector<GhostPose>(300)});
    expectClear("home garage");
    click("SettingsButton");
    world->step();
    expectClear("settings in the garage");
    world->loadScene(kLevelChoice);
    world->step();
    expectClear("level choice");
    if (uprightTouch()) {  // the level waits, paused before its race information, until the phone turns
        loadLevel(kFirstLevel);
        world->step(120);
        EXPECT_FALSE(shown("RaceInfoPanel"));
        expectTurnPrompt("the level started upright");
        const Vector2 upright = GetParam().pixels;
        world->input().setScreenSize({upright.y, upright.x});
        world->step();
        EXPECT_FALSE(shown("RotatePrompt"));
        EXPECT_TRUE(shown("PausePanel"));
        expectClear("turned on its side, paused");
        click("Pause_resume");
        ASSERT_TRUE(stepUntil([&] { return world->findObject("RaceInfoPanel") != nullptr; }, 2.0f));
        world->input().setScreenSize(upright);  // upright again over the race information: it holds the level
        world->step(2);
        expectTurnPrompt("race information upright");
        EXPECT_EQ(world->time().timeScale(), 1.0f) << "held by the race information, not paused";
        return;
    }
    startWithTheBanner();
    race();
    anyObject("SplitGate0").getComponent<SplitGate>()->touchedBy("Vehicle");
    world->step();
    ASSERT_TRUE(shown("LiveDelta") && shown("SplitTime"));
    expectClear("driving");
    tapKey(Key::Escape);
    ASSERT_TRUE(shown("PausePanel"));
    expectClear("paused");
    click("Pause_settings");
    for (const char* tab :
         {"Tab_Settings_sound", "Tab_Settings_controls", "Controls_pad_tab", "Controls_touch_tab",
          "Tab_Settings_display", "Tab_Settings_graphics", "Tab_Settings_race", "Tab_Settings_camera"}) {
        if (!shown(tab)) continue;
        click(tab);
        world->step();
        expectClear(std::string("settings, ") + tab);
    }
}

// Inside the panels too: the buy panel of a locked car and the car's card, the level tiles' padlocks and their
// numbers and names, the last row of bindings and DEFAULTS.
TEST_P(InterfaceLayout, PanelsKeepTheirPartsApart) {
    auto rectOf = [&](const std::string& name) {
        GameObject& g = object(name);
        EXPECT_TRUE(g.activeInHierarchy()) << name;
        return g.getComponent<UiRect>()->screenRect();
    };
    auto expectApart = [&](const std::string& a, const std::string& b) {
        UiSystem::of(*world)->layout();
        EXPECT_FALSE(overlap(rectOf(a), rectOf(b))) << a << " and " << b << " overlap";
    };
    click("Next");  // a locked car: LOCKED, its price and BUY instead of PLAY
    world->step();
    ASSERT_TRUE(shown("Buy_Panel"));
    expectClear("home garage, a locked car");
    expectApart("Buy_Panel", "CarStats");
    click("SettingsButton");
    click("Tab_Settings_controls");
    world->step();
    for (const char* page : {"Controls_keys", "Controls_pad"}) {
        click(std::string(page) + "_tab");
        world->step();
        const std::string lastRow = page == std::string("Controls_keys") ? "Bind_Key_Lights" : "Bind_Pad_Lights";
        for (const std::string& cell : {lastRow, std::string("Controls_hint")}) expectApart(cell, "Controls_reset");
    }
    world->loadScene(kLevelChoice);
    world->step();
    for (int level = 2; level <= 12; ++level) {
        const std::string tile = "Level" + std::to_string(level);
        for (const char* part : {"_name", "_number"})
            expectApart("Lock" + std::to_string(level) + "_icon", tile + part);
    }
}

TEST_P(InterfaceLayout, TheCrashAndTheFinishChainLeaveEverythingInView) {
    if (uprightTouch()) GTEST_SKIP() << "an upright touch screen's level asks to be turned (the test above)";
    startWithTheBanner();
    race();
    world->findFirst<Game_over_script>()->touchedBy("Vehicle");
    world->step();
    ASSERT_TRUE(shown("CrashPanel"));
    expectClear("crashed");
    tapKey(Key::Escape);
    world->input().loseFocus();
    world->step();
    expectClear("crashed, Escape pressed and the focus lost");

    startWithTheBanner();
    race();
    object("Finish").getComponent<finishScript>()->touchedBy("Vehicle");
    object("Finish").getComponent<FinishRecorder>()->touchedBy("Vehicle");
    ASSERT_TRUE(stepUntil([&] { return shown("FinishPanel"); }, 4.0f));
    expectClear("finish panel");
    tapKey(Key::P);
    expectClear("finish panel, P pressed");
    ASSERT_TRUE(stepUntil([&] { return shown("Collect"); }, 8.0f));
    expectClear("coins earned");
    click("Collect");
    ASSERT_TRUE(stepUntil([&] { return shown("ClaimCars"); }, 8.0f));
    expectClear("coins collected");
    click("ClaimCars");
    ASSERT_TRUE(stepUntil([&] { return shown("ClaimPanel"); }, 8.0f));
    expectClear("a new car offered");
}

// Desktop windows, then phones' touch screens (drawable pixels at 3 pixels per point: 640x360, 844x390 and
// 360x640 points).
INSTANTIATE_TEST_SUITE_P(Screens, InterfaceLayout,
                         ::testing::Values(Screen{{1280, 720}}, Screen{{1920, 1080}}, Screen{{720, 1280}},
                                           Screen{{1080, 2340}}, Screen{{1920, 1080}, 3, true},
                                           Screen{{2532, 1170}, 3, true}, Screen{{1080, 1920}, 3, true}),
                         [](const ::testing::TestParamInfo<Screen>& p) {
                             return std::to_string(static_cast<int>(p.param.pixels.x)) + "x" +
                                    std::to_string(static_cast<int>(p.param.pixels.y)) +
                                    (p.param.touch ? "_touch" : "");
                         });

}  // namespace
