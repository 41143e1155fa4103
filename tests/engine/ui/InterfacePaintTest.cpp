// What the interface layer paints, read back headless: canvas widgets land on the window pixels that the
// reference layout maps them to, at any window size; text, images, sliders and buttons draw as their fields say;
// the immediate-mode label and box and the ad overlays come on top.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/ui/InterfaceLayer.h"
#include "engine/ui/UiSystem.h"
#include "platform/GameObject.h"
#include "platform/render/ImmediateUi.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "tests/support/TestWorld.h"

using namespace kb;
using engine::InterfaceLayer;
using engine::PaintedFrame;

namespace {

// Colour is the key by which a painted frame is searched, so each constant must equal the colour
// its widget has in kScene and differ from the others. A mismatch would make a lookup come back
// empty.
constexpr Color kCorner{1, 0, 0, 1}, kCentre{0, 1, 0, 1}, kTopRight{0, 0, 1, 1}, kLabel{0.2f, 0.9f, 0.3f, 1};

// Three images on a 1280x720 reference canvas: one anchored to each of the bottom-left corner, the centre and
// the top-right corner; and a text.
constexpr const char* kScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
  {"id": "corner", "name": "Corner", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [100, 50],
      "sizeDelta": [200, 100]},
     {"type": "Image", "color": [1, 0, 0, 1]}]},
  {"id": "centre", "name": "Centre", "parent": "canvas", "components": [
     {"type": "UiRect", "sizeDelta": [100, 100]}, {"type": "Image", "color": [0, 1, 0, 1]}]},
  {"id": "topright", "name": "TopRight", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-20, -20],
      "sizeDelta": [160, 60]},
     {"type": "Image", "color": [0, 0, 1, 1]}]},
  {"id": "label", "name": "Label", "parent": "canvas", "components": [
     {"type": "UiRect", "anchoredPosition": [0, -200], "sizeDelta": [400, 60]},
     {"type": "Text", "text": "Speed 120", "fontSize": 30, "color": [0.2, 0.9, 0.3, 1]}]}
]})";

// Each test starts from a freshly loaded kScene, changes fields, input or window size, and then
// reads the result through frame().
class Paint : public ::testing::Test {
protected:
    test::TestWorld w;
    InterfaceLayer layer;
    void SetUp() override { w.load(kScene); }
    // Steps the world before painting, so that the picture shows the fields and input set since
    // the last call. The layer wants begin, paint and end in that order, and the snapshot is taken
    // once the frame is closed. Each call moves the world on by one step, so two calls in a test
    // are two different moments.
    PaintedFrame frame() {
        w.step();
        layer.begin(w->input().screenSize(), 1.0f / 60.0f);
        layer.paint(w.world());
        layer.end();
        return layer.snapshot();
    }
    // Changes only the input's screen size; the layout and the layer pick it up in the next
    // frame().
    void resize(Vector2 size) { w->input().setScreenSize(size); }
    GameObject& object(const char* name) { return w.object(name); }
};

// Compares the four fields one by one, so a failure tells which edge or extent is off; tol is in
// pixels.
void expectRect(const Rect& got, const Rect& want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.width, want.width, tol) << what;
    EXPECT_NEAR(got.height, want.height, tol) << what;
}

}  // namespace

// The canvas scales uniformly by s = 2^lerp(log2(W / 1280), log2(H / 720), 0.5) = sqrt(W / 1280 * H / 720) and
// spans the whole window, so anchored widgets keep to their corners of any window. ImGui pixels run down from
// the top-left.
TEST_F(Paint, ReferenceRectsLandOnWindowPixelsAtEverySize) {
    // The scale s is 1 at the first size and 1.5 at the second. The third has another aspect
    // ratio: sqrt(0.8 * 1.0667) is about 0.924, which neither the width ratio nor the height ratio
    // alone would give.
    for (const Vector2 screen : {Vector2{1280, 720}, Vector2{1920, 1080}, Vector2{1024, 768}}) {
        resize(screen);
        const PaintedFrame f = frame();
        const float s = std::sqrt(screen.x / 1280.0f * screen.y / 720.0f);
        const float W = screen.x, H = screen.y;
        const std::string at = std::to_string(static_cast<int>(W)) + "x" + std::to_string(static_cast<int>(H));
        // The widget spans 50 to 150 units above the bottom edge, so its top edge lies 150 units
        // up: at 1280x720 the rect is {100, 570, 200, 100}.
        expectRect(f.boundsOf(kCorner), {100 * s, H - (50 + 100) * s, 200 * s, 100 * s}, 0.01f, "corner at " + at);
        expectRect(f.boundsOf(kCentre), {W / 2 - 50 * s, H / 2 - 50 * s, 100 * s, 100 * s}, 0.01f, "centre at " + at);
        // With anchor and pivot both at the top right, the offset of -20 is a margin from both
        // edges: at 1920x1080 this gives {1650, 30, 240, 90}.
        expectRect(f.boundsOf(kTopRight), {W - (20 + 160) * s, 20 * s, 160 * s, 60 * s}, 0.01f, "top right at " + at);
        // The pointer finds them where they are drawn (pointer pixels run up from the bottom-left).
        UiSystem& ui = *UiSystem::of(w.world());
        const Rect c = f.boundsOf(kCorner);
        // H - y turns a painted y into a pointer y. At 1280x720 this probes (101, 149), a pixel
        // inside the top-left corner, and the next line (99, 149), a pixel outside the left edge.
        EXPECT_EQ(ui.hitTest({c.x + 1, H - (c.y + 1)}), &object("Corner")) << at;
        EXPECT_EQ(ui.hitTest({c.x - 1, H - (c.y + 1)}), nullptr) << at;
        // The opposite corner, (299, 51) at 1280x720, shows that the size agrees as well as the
        // origin.
        EXPECT_EQ(ui.hitTest({c.x + c.width - 1, H - (c.y + c.height - 1)}), &object("Corner")) << at;
        EXPECT_EQ(ui.hitTest({c.x + c.width + 1, H - (c.y + c.height - 1)}), nullptr) << at;
    }
}

TEST_F(Paint, TextSitsInItsRectAsAlignedAndScalesWithTheWindow) {
    Text& text = w.component<Text>("Label");
    struct Case {
        TextAlignment alignment;
        // Half of column, and half of row, is the share of the free space that lies before the
        // text: 0, 0.5 or 1.
        int column;  // 0 left, 1 centre, 2 right
        int row;     // 0 upper, 1 middle, 2 lower
    };
    const Case cases[] = {{TextAlignment::UpperLeft, 0, 0},
                          {TextAlignment::MiddleCenter, 1, 1},
                          {TextAlignment::LowerRight, 2, 2},
                          {TextAlignment::MiddleLeft, 0, 1}};
    // Filled in the pass at 1280 and divided by in the pass at 1920, so the smaller window must
    // come first in the loop.
    float widthAt1280 = 0;
    for (const Vector2 screen : {Vector2{1280, 720}, Vector2{1920, 1080}}) {
        resize(screen);
        // Both windows are 16:9, so the width ratio alone equals the canvas scale.
        const float s = screen.x / 1280.0f;
        // The label's rect in ImGui pixels.
        const Rect r{screen.x / 2 - 200 * s, screen.y / 2 + (200 - 30) * s, 400 * s, 60 * s};
        // At 1280x720 r is {440, 530, 400, 60}: the label's centre is 200 units below the
        // window's, and its top edge 30 units above that.
        for (const Case& c : cases) {
            text.alignment = c.alignment;
            const Rect g = frame().boundsOf(kLabel);  // the glyph quads
            const std::string what = std::string(EnumNames<TextAlignment>::names[static_cast<int>(c.alignment)]) +
                                     " at " + std::to_string(static_cast<int>(screen.x));
            // With no glyph in the label's colour the bounds are empty and the comparisons below
            // would say nothing, so the test stops here.
            ASSERT_GT(g.width, 0) << what;
            EXPECT_GE(g.x, r.x - 1) << what;
            EXPECT_LE(g.x + g.width, r.x + r.width + 1) << what;
            const float slack = r.width - g.width;
            const float fromLeft = g.x - r.x;
            // If the glyphs were 150 wide in the 400-wide rect, the slack would be 250 and centred
            // text would start 125 from the left. The tolerance allows for the gap between a
            // glyph's quad and its pen position.
            EXPECT_NEAR(fromLeft, slack * 0.5f * static_cast<float>(c.column), 3 * s) << what;
            // Glyphs fill most of a 30-unit line.
            EXPECT_GT(g.height, 15 * s) << what;
            EXPECT_LT(g.height, 30 * s) << what;
            const float line = 30 * s;
            // The 30-unit line has 30 units to spare in the 60-unit rect, so at 1280x720 it starts
            // at 530, 545 or 560 for the upper, middle and lower rows.
            const float lineTop = r.y + (r.height - line) * 0.5f * static_cast<float>(c.row);
            EXPECT_GE(g.y, lineTop - 1) << what;
            EXPECT_LE(g.y + g.height, lineTop + line + 1) << what;
            if (c.alignment == TextAlignment::MiddleCenter && screen.x == 1280) widthAt1280 = g.width;
            if (c.alignment == TextAlignment::MiddleCenter && screen.x == 1920) {
                EXPECT_NEAR(g.width / widthAt1280, 1.5f, 0.06f) << "text scales with the canvas";
            }
        }
    }
}

TEST_F(Paint, LongTextWrapsAtTheRectWidth) {
    Text& text = w.component<Text>("Label");
    text.alignment = TextAlignment::UpperLeft;
    // Measured before the text changes, as the height of a single line to compare with.
    const Rect one = frame().boundsOf(kLabel);
    text.text = "Drive to the finish line before the timer runs out, then claim a new car";
    const Rect many = frame().boundsOf(kLabel);
    // The window is 1280x720 here, so the 400-unit rect is 400 pixels wide; one pixel is left for
    // rounding.
    EXPECT_LE(many.width, 400 + 1);
    EXPECT_GT(many.height, 2.5f * one.height) << "three lines or more";
    text.text = "first\nsecond";
    // The second line starts 30 lower, and its glyphs add their own height below that. Only 0.6 of
    // the first measurement is asked for, because "second" has no descender while the "p" of
    // "Speed 120" has one.
    EXPECT_GT(frame().boundsOf(kLabel).height, 30 + one.height * 0.6f) << "a newline starts a line";
}

TEST_F(Paint, ImagesFollowTheirTransformFillAndColour) {
    GameObject& centre = object("Centre");
    Image& img = w.component<Image>("Centre");
    UiRect& r = w.component<UiRect>("Centre");
    // The rect must not be square, or a quarter turn would leave its bounds as they were.
    r.sizeDelta = {200, 100};
    struct Case {
        float angle, scaleX, fill;
        Rect expected;  // bounds in ImGui pixels at 1280x720, about the pivot at (640, 360)
    };
    const float c30 = std::cos(30 * math::Deg2Rad), s30 = std::sin(30 * math::Deg2Rad);
    // The upright box around a turned rectangle: at 30 degrees 200x100 becomes about 223.2 wide
    // (173.2 + 50) and 186.6 high (100 + 86.6).
    const float w30 = 200 * c30 + 100 * s30, h30 = 200 * s30 + 100 * c30;
    // Each expected rect follows from the 200x100 image about (640, 360). Half the width keeps the
    // centre and gives 590 to 690, while a fill of 0.25 keeps the left edge and gives 540 to 590.
    const Case cases[] = {
        {0, 1, 1, {540, 310, 200, 100}},
        {90, 1, 1, {590, 260, 100, 200}},  // turned about the screen normal
        {30, 1, 1, {640 - w30 / 2, 360 - h30 / 2, w30, h30}},
        {0, 0.5f, 1, {590, 310, 100, 100}},  // a bar scaled about its pivot
        {0, 1, 0.25f, {540, 310, 50, 100}},  // filled from the left
    };
    for (const Case& c : cases) {
        // Angle, scale and fill are all set on every pass, so no case inherits a value from the
        // one before.
        centre.transform().setLocalEulerAngles({0, 0, c.angle});
        centre.transform().setLocalScale({c.scaleX, 1, 1});
        img.fillAmount = c.fill;
        // Turned quads are drawn anti-aliased: their opaque edges sit half a pixel in.
        expectRect(frame().boundsOf(kCentre), c.expected, c.angle != 0 ? 1.5f : 0.01f,
                   "angle " + std::to_string(c.angle) + " scale " + std::to_string(c.scaleX) + " fill " +
                       std::to_string(c.fill));
    }
    img.color = {0, 1, 0, 0};  // invisible: nothing painted
    EXPECT_EQ(frame().boundsOf({0, 1, 0, 0}).width, 0);
    centre.setActive(false);
    // The visible colour is put back before painting, so an empty result can only come from the
    // object being inactive.
    img.color = kCentre;
    EXPECT_EQ(frame().boundsOf(kCentre).width, 0);
}

TEST_F(Paint, ButtonPicturesDarkenWhilePressedAndDimWhenNotInteractable) {
    Button& b = object("Centre").addComponent<Button>();
    // The picture's own green multiplied by 0.78 and by 0.55, with alpha kept at 1; a change to
    // the button's tints must be followed here.
    const Color pressed{0, 0.78f, 0, 1}, faded{0, 0.55f, 0, 1};
    // The picture is 100x100 units, so 10000 pixels at this window size.
    EXPECT_GT(frame().areaOf(kCentre), 9000);
    w->input().movePointer({640, 360});
    w->input().pressMouse(0);
    // frame() steps the world before painting, so the press already shows in the very next
    // picture.
    EXPECT_NEAR(frame().areaOf(pressed), 10000, 1);
    // The tint replaces the plain colour over the whole picture; no part of it keeps the old one.
    EXPECT_EQ(frame().areaOf(kCentre), 0);
    w->input().releaseMouse(0);
    EXPECT_NEAR(frame().areaOf(kCentre), 10000, 1);
    b.interactable = false;
    EXPECT_NEAR(frame().areaOf(faded), 10000, 1);
    // A button with no picture still shows where it is.
    object("Corner").getComponent<Image>()->setEnabled(false);
    object("Corner").addComponent<Button>();
    const PaintedFrame f = frame();
    EXPECT_EQ(f.areaOf(kCorner), 0);
    // The same place that the picture had: 100 from the left, with its top edge 150 units above
    // the bottom, at 720 - 150 = 570.
    expectRect(f.boundsOf(engine::kPlainButtonColor), {100, 570, 200, 100}, 1.1f, "plain button (anti-aliased)");
}

TEST_F(Paint, SliderFillShowsItsValue) {
    GameObject& g = w->createObject("Bar", &object("Canvas").transform());
    g.addComponent<UiRect>().sizeDelta = {400, 20};  // x 440..840 at 1280x720
    Slider& s = g.addComponent<Slider>();
    s.interactable = false;
    s.fillColor = {1, 1, 0, 1};
    s.backgroundColor = {0, 1, 1, 1};
    s.setValue(0.25f);
    PaintedFrame f = frame();
    // A quarter of the 400-pixel bar, measured from its left edge: 0.25 * 400 = 100. The bar is 20
    // high about y 360, hence 350.
    expectRect(f.boundsOf(s.fillColor), {440, 350, 100, 20}, 0.01f, "fill");
    // The background reaches from end to end whatever the value is; it does not start where the
    // fill stops.
    expectRect(f.boundsOf(s.backgroundColor), {440, 350, 400, 20}, 0.01f, "background");
    s.setValue(0.0f);
    // At zero the fill leaves no sliver behind.
    EXPECT_EQ(frame().areaOf(s.fillColor), 0);
}

namespace {
// Draws one immediate-mode box and label in the interface pass.
class ImmediateProbe : public Component {
public:
    Rect box{100, 200, 300, 120}, label{500, 40, 400, 60};
    // The test switches these so that a frame holds either the box or the label.
    bool showBox = true, showLabel = false;
    void onInterfacePass() override {
        if (showBox) ImmediateUi::box(box, "Title");
        if (showLabel) ImmediateUi::label(label, "Checkpoint 3");
    }
};
void registerImmediateProbe(TypeRegistry& r) { r.add<ImmediateProbe>("InterfacePaintImmediateProbe"); }
KB_REGISTER_TYPES(registerImmediateProbe)
}  // namespace

TEST_F(Paint, ImmediateLabelAndBoxArePaintedInWindowPixels) {
    ImmediateProbe& p = w->createObject("Immediate").addComponent<ImmediateProbe>();
    // Must equal the colour that ImmediateUi::box paints with, since the box is found by it.
    const Color boxColor{0.08f, 0.08f, 0.1f, 0.72f};
    for (const Vector2 screen : {Vector2{1280, 720}, Vector2{1920, 1080}}) {
        resize(screen);
        // One at a time: the title and the label are both white, and bounds looked up by white
        // would span the two together.
        p.showBox = true, p.showLabel = false;
        PaintedFrame f = frame();
        expectRect(f.boundsOf(boxColor), p.box, 0.01f, "box, not scaled with the window");
        const Rect title = f.boundsOf(Color::white());
        EXPECT_NEAR(title.x + title.width / 2, p.box.x + p.box.width / 2, 2) << "centred";
        EXPECT_GE(title.y, p.box.y + ImmediateUi::kPadding);
        // The title keeps to the first text line under the padding, however tall the box is.
        EXPECT_LT(title.y + title.height, p.box.y + ImmediateUi::kPadding + ImmediateUi::kFontSize) << "at the top";

        p.showBox = false, p.showLabel = true;
        f = frame();
        const Rect text = f.boundsOf(Color::white());
        const Vector2 size = ImmediateUi::labelSize("Checkpoint 3");
        EXPECT_GE(text.x, p.label.x + ImmediateUi::kPadding - 1);
        EXPECT_LE(text.x + text.width, p.label.x + size.x);
        // The measured size may not be too generous either: the drawn text has to end within 6
        // pixels of the measured right edge.
        EXPECT_GT(text.x + text.width, p.label.x + size.x - 6) << "the label measures what is drawn";
        EXPECT_LE(text.y + text.height, p.label.y + size.y);
        EXPECT_GT(f.areaOf({0, 0, 0, 0.6f}), 0) << "with a shadow";
    }
}

TEST_F(Paint, AdOverlaysComeOverTheWidgets) {
    // No delay before an ad loads, and 10 seconds of watching to earn the reward.
    auto net = engine::SimulatedAdNetwork::install(w.world(), engine::parseAdSettings("latency=0,watch=10"));
    const AdRequest request = AdRequest::Builder().addTestDevice(AdRequest::kTestDeviceSimulator).build();
    auto banner = net->createBanner("unit/banner", AdSize::SmartBanner(), AdPosition::Bottom);
    banner->loadAd(request);
    banner->show();
    // Waits for the network's own work to finish, since the next frame can only deliver a load
    // that is complete.
    ASSERT_TRUE(net->waitUntilIdle());
    frame();  // the frame's end delivers the load and sets the network's screen size
    PaintedFrame f = frame();
    expectRect(f.boundsOf(engine::kBannerColor), {0, 720 - 50, 1280, 50}, 0.01f, "smart banner along the bottom");
    // The banner's quads come after the widgets' (drawn over them).
    size_t lastWidget = 0, firstBanner = f.indices.size();
    // Triangles are drawn in index order, so a later index paints over an earlier one. The bounds
    // check above has already shown that the banner is in the frame, which this search relies on.
    for (size_t i = 0; i < f.indices.size(); ++i) {
        const Color c = f.vertices[f.indices[i]].color();
        if (c == kCorner) lastWidget = i;
        // The corner's colour consists of zeros and ones and can be compared exactly; the banner's
        // is matched on red and blue to within 0.01.
        if (std::fabs(c.b - engine::kBannerColor.b) < 0.01f && std::fabs(c.r - engine::kBannerColor.r) < 0.01f)
            firstBanner = std::min(firstBanner, i);
    }
    EXPECT_GT(firstBanner, lastWidget);

    auto video = net->rewardBasedVideo();
    video->loadAd(request, "unit/rewarded");
    ASSERT_TRUE(net->waitUntilIdle());
    // Delivers the finished load, so that show() on the next line has a video to play.
    frame();
    video->show();
    f = frame();
    expectRect(f.boundsOf(engine::kFullScreenColor), {0, 0, 1280, 720}, 0.01f, "full screen");
    const auto overlay = net->fullScreenAd();
    ASSERT_TRUE(overlay);
    const Rect close = f.boundsOf(engine::kCloseColor);
    // The ad keeps its button in pixels that run up from the bottom, so y is turned over. A button
    // 40 high at y 660 would be painted at 720 - 660 - 40 = 20.
    const Rect want{overlay->closeButton.x, 720 - overlay->closeButton.y - overlay->closeButton.height,
                    overlay->closeButton.width, overlay->closeButton.height};
    expectRect(close, want, 1.5f, "close button");
    // The playback bar grows as the countdown runs (on the frames' time: game time holds under the ad).
    const float early = f.boundsOf(engine::kRewardBarColor).width;
    w.step(300);
    const float later = frame().boundsOf(engine::kRewardBarColor).width;
    // Comparing two moments shows that the bar moves without fixing its exact length at either.
    EXPECT_GT(later, early + 100);
    // Halfway through, the button still has its waiting colour.
    EXPECT_GT(frame().areaOf(engine::kCloseColor), 0);
    w.step(360);  // watched to the end: the close button lights up
    f = frame();
    // The ready colour replaces the waiting one rather than being drawn on top of it.
    EXPECT_EQ(f.areaOf(engine::kCloseColor), 0);
    EXPECT_GT(f.areaOf(engine::kCloseReadyColor), 0);
}
