// The interface in a real window, read back from the screen: canvas widgets, an immediate-mode box and an ad
// banner land on the pixels the reference layout maps them to, at two window sizes. Runs under the display it
// finds, or re-runs itself under xvfb-run; skipped when neither is there.
#include <gtest/gtest.h>

#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/render/Image.h"
#include "engine/ui/InterfaceLayer.h"
#include "engine/window/Window.h"
#include "platform/GameObject.h"
#include "platform/render/ImmediateUi.h"
#include "tests/engine/window/DisplayForTests.h"
#include "tests/support/TestWorld.h"

using namespace kb;
using test::ignoringDriverLeaks;
using test::screenshotRun;

namespace {

class BoxProbe : public Component {
public:
    void onInterfacePass() override { ImmediateUi::box({600, 120, 200, 80}, ""); }
};
void registerBoxProbe(TypeRegistry& r) { r.add<BoxProbe>("InterfaceScreenshotBox"); }
KB_REGISTER_TYPES(registerBoxProbe)

// Grey background; a blue bar across the top, a red square turned 45 degrees, a white title, a half-full slider.
constexpr const char* kScene = R"({"objects": [
  {"id": "cam", "name": "Cam", "tag": "MainCamera", "components": [
     {"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0.5, 0.5, 0.5, 1]},
     {"type": "InterfaceScreenshotBox"}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
  {"id": "bar", "name": "Bar", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 100]},
     {"type": "Panel", "color": [0.1, 0.2, 0.8, 1]}]},
  {"id": "title", "name": "Title", "parent": "bar", "components": [
     {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     {"type": "Text", "text": "CHOOSE YOUR CAR", "fontSize": 60}]},
  {"id": "diamond", "name": "Diamond", "parent": "canvas", "rotation": [0, 0, 45], "components": [
     {"type": "UiRect", "anchoredPosition": [-300, 0], "sizeDelta": [200, 200]},
     {"type": "Image", "color": [1, 0, 0, 1]}]},
  {"id": "slider", "name": "Slider", "parent": "canvas", "components": [
     {"type": "UiRect", "anchoredPosition": [300, 0], "sizeDelta": [400, 40]},
     {"type": "Slider", "value": 0.5, "interactable": false, "fillColor": [1, 1, 0, 1], "backgroundColor": [0, 0, 0, 1]}]}
]})";

struct Rgb {
    int r = -1, g = -1, b = -1;
};

// A pixel by ImGui's coordinates (origin top-left).
Rgb at(const render::Image& img, float x, float y) {
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    if (px < 0 || py < 0 || px >= img.width || py >= img.height) return {};
    const std::uint8_t* p =
        &img.rgba[(static_cast<size_t>(py) * static_cast<size_t>(img.width) + static_cast<size_t>(px)) * 4];
    return {p[0], p[1], p[2]};
}

bool near(const Rgb& c, const Color& want) {
    auto ch = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return std::abs(c.r - ch(want.r)) <= 6 && std::abs(c.g - ch(want.g)) <= 6 && std::abs(c.b - ch(want.b)) <= 6;
}

std::string str(const Rgb& c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

}  // namespace

TEST(InterfaceScreenshot, WidgetsBoxAndBannerLandWhereTheLayoutPutsThem) {
    KB_WINDOW_TEST_NEEDS_A_DISPLAY();
    for (const Vector2 size : {Vector2{1280, 720}, Vector2{960, 540}}) {
        test::TempDir dir;
        test::TestWorld w;
        w.load(kScene);
        auto net = engine::SimulatedAdNetwork::install(w.world(), engine::parseAdSettings("latency=0"));
        auto banner = net->createBanner("unit/banner", AdSize::SmartBanner(), AdPosition::Bottom);
        banner->loadAd(AdRequest::Builder().addTestDevice(AdRequest::kTestDeviceSimulator).build());
        banner->show();
        ASSERT_TRUE(net->waitUntilIdle());
        engine::WindowOptions o = screenshotRun(3, (dir / "ui.png").string());
        o.width = static_cast<int>(size.x);
        o.height = static_cast<int>(size.y);
        ASSERT_EQ(ignoringDriverLeaks([&] { return engine::runWindowed(w.world(), o); }), 0);
        std::string err;
        auto img = render::readImage(o.screenshot, &err);
        ASSERT_TRUE(img.has_value()) << err;
        ASSERT_EQ(img->width, o.width);
        const float s = size.x / 1280.0f, W = size.x, H = size.y;
        const std::string where = " at " + std::to_string(o.width) + "x" + std::to_string(o.height);

        // The bar: across the top, 100 units high.
        EXPECT_TRUE(near(at(*img, 10, 10), {0.1f, 0.2f, 0.8f})) << str(at(*img, 10, 10)) << where;
        EXPECT_TRUE(near(at(*img, W - 10, 95 * s), {0.1f, 0.2f, 0.8f})) << where;
        EXPECT_TRUE(near(at(*img, 10, 105 * s), {0.5f, 0.5f, 0.5f})) << where;
        // Its title: white glyphs in the middle of the bar, none near its ends.
        int white = 0, whiteAtEnds = 0;
        for (int y = 0; y < static_cast<int>(100 * s); ++y)
            for (int x = 0; x < o.width; ++x)
                if (near(at(*img, static_cast<float>(x), static_cast<float>(y)), Color::white()))
                    (x > W * 0.25f && x < W * 0.75f ? white : whiteAtEnds)++;
        EXPECT_GT(white, static_cast<int>(2000 * s * s)) << where;
        EXPECT_EQ(whiteAtEnds, 0) << where;
        // The diamond: a 200-unit square turned 45 degrees about its centre (340, 360).
        const float cx = 340 * s, cy = H / 2;
        EXPECT_TRUE(near(at(*img, cx, cy), Color::red())) << where;
        EXPECT_TRUE(near(at(*img, cx, cy - 130 * s), Color::red())) << "its top corner reaches 141 units" << where;
        EXPECT_TRUE(near(at(*img, cx - 90 * s, cy - 90 * s), {0.5f, 0.5f, 0.5f})) << "its cut-off corner" << where;
        // The slider: 400 units centred at (940, 360), filled to the half.
        EXPECT_TRUE(near(at(*img, 840 * s, cy), Color::yellow())) << str(at(*img, 840 * s, cy)) << where;
        EXPECT_TRUE(near(at(*img, 1040 * s, cy), Color::black())) << where;
        // The immediate-mode box in window pixels, unscaled: the dark panel over the grey.
        const Rgb box = at(*img, 700, 160);
        EXPECT_LT(box.r, 80) << str(box) << where;
        EXPECT_TRUE(near(at(*img, 700, 215), {0.5f, 0.5f, 0.5f})) << where;
        // The banner along the bottom, over everything.
        EXPECT_TRUE(near(at(*img, W / 2, H - 5), engine::kBannerColor)) << str(at(*img, W / 2, H - 5)) << where;
    }
}

TEST(InterfaceScreenshot, FrameTimeOverlayShowsOverTheTopLeft) {
    KB_WINDOW_TEST_NEEDS_A_DISPLAY();
    test::TempDir dir;
    test::TestWorld w;
    w.load(kScene);
    w.object("Bar").setActive(false);
    engine::WindowOptions o = screenshotRun(3, (dir / "f3.png").string());
    o.showFrameTimes = true;  // as F3 does
    ASSERT_EQ(ignoringDriverLeaks([&] { return engine::runWindowed(w.world(), o); }), 0);
    std::string err;
    auto img = render::readImage(o.screenshot, &err);
    ASSERT_TRUE(img.has_value()) << err;
    // Light green text on a dark box over the grey background, in four lines.
    int text = 0, rowsWithText = 0;
    for (int y = 8; y < 160; ++y) {
        int inRow = 0;
        for (int x = 8; x < 600; ++x) {
            const Rgb c = at(*img, static_cast<float>(x), static_cast<float>(y));
            if (c.g > 200 && c.r > 150 && c.r < c.g && c.b < c.g) ++inRow;
        }
        text += inRow;
        rowsWithText += inRow > 0;
    }
    EXPECT_GT(text, 1500);
    EXPECT_GT(rowsWithText, 4 * 10);
    EXPECT_LT(at(*img, 12, 12).r, 60) << "the box darkens the background";
    EXPECT_TRUE(near(at(*img, 700, 12), {0.5f, 0.5f, 0.5f}));
}
