// Window input as SDL delivers it, through kb::Input to the widgets: presses, drags and drag ends from the mouse
// and from touches reach the widget under the pointer and not the one beside it, at any window size and pixel
// density; ads on screen take the presses that land on them; controller sticks and triggers become axes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/window/SdlInput.h"
#include "engine/window/Window.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerEvents.h"
#include "tests/support/TestWorld.h"

using namespace kb;
using engine::SdlInput;

namespace {

class PointerProbe : public Component, public PointerDownHandler, public PointerUpHandler, public DragHandler {
public:
    std::vector<std::string> calls;
    float dragged = 0;  // horizontal distance of the drag events, pixels
    void onPointerDown(const PointerEvent&) override { calls.push_back("down"); }
    void onPointerUp(const PointerEvent&) override { calls.push_back("up"); }
    void onDrag(const PointerEvent& e) override {
        if (calls.empty() || calls.back() != "drag") calls.push_back("drag");
        dragged += e.delta.x;
    }
    void onEndDrag(const PointerEvent&) override { calls.push_back("end drag"); }
};
void registerPointerProbe(TypeRegistry& r) { r.add<PointerProbe>("SdlInputTestPointerProbe"); }
KB_REGISTER_TYPES(registerPointerProbe)

// Reference layout (1280x720): two buttons side by side with a 20-unit gap at the centre (x 530..630 and
// 650..750), two drag pads below them, and a low button along the bottom edge.
constexpr const char* kScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
  {"id": "left", "name": "Left", "parent": "canvas", "components": [
     {"type": "UiRect", "anchoredPosition": [-60, 0], "sizeDelta": [100, 80]}, {"type": "Image"}, {"type": "Button"}]},
  {"id": "right", "name": "Right", "parent": "canvas", "components": [
     {"type": "UiRect", "anchoredPosition": [60, 0], "sizeDelta": [100, 80]}, {"type": "Image"}, {"type": "Button"}]},
  {"id": "pad", "name": "Pad", "parent": "canvas", "components": [
     {"type": "UiRect", "anchoredPosition": [-60, -200], "sizeDelta": [100, 100]}, {"type": "Image"},
     {"type": "SdlInputTestPointerProbe"}]},
  {"id": "beside", "name": "Beside", "parent": "canvas", "components": [
     {"type": "UiRect", "anchoredPosition": [60, -200], "sizeDelta": [100, 100]}, {"type": "Image"},
     {"type": "SdlInputTestPointerProbe"}]},
  {"id": "low", "name": "Low", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "sizeDelta": [200, 40]},
     {"type": "Image"}, {"type": "Button"}]}
]})";

struct WindowSize {
    int pointsW, pointsH, pixelsW, pixelsH;
};

class WindowInput : public ::testing::Test {
protected:
    test::TestWorld w;
    SdlInput sdl{w->input()};
    WindowSize size{1280, 720, 1280, 720};

    void SetUp() override { w.load(kScene); }
    void use(WindowSize s) {
        size = s;
        sdl.setSizes(s.pointsW, s.pointsH, s.pixelsW, s.pixelsH);
        w.step();
    }
    // A reference-canvas point (16:9 windows: the canvas scales uniformly) in SDL's window points, y down.
    Vector2 points(Vector2 ref) const {
        const float scale = static_cast<float>(size.pixelsW) / 1280.0f;
        const float density = static_cast<float>(size.pixelsW) / static_cast<float>(size.pointsW);
        return {ref.x * scale / density, (static_cast<float>(size.pixelsH) - ref.y * scale) / density};
    }
    void mouseButton(Vector2 ref, bool down) {
        const Vector2 p = points(ref);
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(std::lround(p.x));
        e.button.y = static_cast<Sint32>(std::lround(p.y));
        sdl.handle(e);
    }
    void mouseMove(Vector2 ref) {
        const Vector2 p = points(ref);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Sint32>(std::lround(p.x));
        e.motion.y = static_cast<Sint32>(std::lround(p.y));
        sdl.handle(e);
    }
    void finger(Uint32 type, SDL_FingerID id, Vector2 ref) {
        const Vector2 p = points(ref);
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = p.x / static_cast<float>(size.pointsW);
        e.tfinger.y = p.y / static_cast<float>(size.pointsH);
        sdl.handle(e);
    }
    void click(Vector2 ref) {
        mouseButton(ref, true);
        w.step();
        mouseButton(ref, false);
        w.step();
    }
    void tap(Vector2 ref) {
        finger(SDL_FINGERDOWN, 42, ref);
        w.step();
        finger(SDL_FINGERUP, 42, ref);
        w.step();
    }
    int clicks(const char* name) { return w.component<Button>(name).clickCount(); }
    PointerProbe& probe(const char* name) { return w.component<PointerProbe>(name); }
};

const WindowSize kSizes[] = {{1280, 720, 1280, 720}, {1920, 1080, 1920, 1080}, {1280, 720, 2560, 1440}};

std::string named(const WindowSize& s) {
    return std::to_string(s.pointsW) + "x" + std::to_string(s.pointsH) + " points, " + std::to_string(s.pixelsW) + "x" +
           std::to_string(s.pixelsH) + " pixels";
}

}  // namespace

TEST_F(WindowInput, PressesReachTheWidgetUnderThePointerAndNotTheOneBeside) {
    int left = 0, right = 0;
    for (const WindowSize& s : kSizes) {
        use(s);
        const std::string at = named(s);
        click({580, 360});  // the middle of the left button
        EXPECT_EQ(clicks("Left"), ++left) << at << ": one click, not one for the mouse and one for its finger";
        EXPECT_EQ(clicks("Right"), right) << at;
        click({640, 360});  // the gap between them
        EXPECT_EQ(clicks("Left"), left) << at;
        EXPECT_EQ(clicks("Right"), right) << at;
        click({627, 340});  // just inside the left button's right edge
        EXPECT_EQ(clicks("Left"), ++left) << at;
        click({653, 340});  // just inside the right one's left edge
        EXPECT_EQ(clicks("Right"), ++right) << at;
        EXPECT_EQ(clicks("Left"), left) << at;
        tap({700, 390});  // a finger on the right button
        EXPECT_EQ(clicks("Right"), ++right) << at;
        tap({633, 360});  // a finger just beside it
        EXPECT_EQ(clicks("Right"), right) << at;
        EXPECT_EQ(clicks("Left"), left) << at;
    }
}

TEST_F(WindowInput, DragsFromMouseAndFingerGoToThePressedWidget) {
    for (const WindowSize& s : kSizes) {
        use(s);
        const std::string at = named(s);
        const float scale = static_cast<float>(s.pixelsW) / 1280.0f;
        // The mouse presses the pad and drags right, over its neighbour, and lets go there.
        probe("Pad").calls.clear();
        probe("Pad").dragged = 0;
        mouseButton({580, 160}, true);
        w.step();
        for (float x = 600; x <= 700; x += 20) {
            mouseMove({x, 160});
            w.step();
        }
        mouseButton({700, 160}, false);
        w.step();
        EXPECT_EQ(probe("Pad").calls, (std::vector<std::string>{"down", "drag", "up", "end drag"})) << at;
        EXPECT_NEAR(probe("Pad").dragged, 120 * scale, 2 * scale) << at;
        EXPECT_TRUE(probe("Beside").calls.empty()) << at;

        // A finger pressing the neighbour drives the neighbour only.
        finger(SDL_FINGERDOWN, 7, {690, 150});
        w.step();
        finger(SDL_FINGERMOTION, 7, {650, 150});
        w.step();
        finger(SDL_FINGERUP, 7, {650, 150});
        w.step();
        EXPECT_EQ(probe("Beside").calls, (std::vector<std::string>{"down", "drag", "up", "end drag"})) << at;
        EXPECT_LT(probe("Beside").dragged, -30 * scale) << at;
        EXPECT_EQ(probe("Pad").calls.size(), 4u) << at;
        probe("Beside").calls.clear();
        probe("Beside").dragged = 0;
    }
}

TEST_F(WindowInput, AdsOnScreenTakeThePressesThatLandOnThem) {
    auto net = engine::SimulatedAdNetwork::install(w.world(), engine::parseAdSettings("latency=0"));
    sdl.pressTaken = engine::adPressFilter(w.world());
    const AdRequest request = AdRequest::Builder().addTestDevice(AdRequest::kTestDeviceSimulator).build();
    use(kSizes[2]);  // the network's rects are in drawable pixels, as the pointer is
    auto banner = net->createBanner("unit/banner", AdSize::SmartBanner(), AdPosition::Bottom);
    banner->loadAd(request);
    banner->show();
    ASSERT_TRUE(net->waitUntilIdle());
    w.step();  // delivers the load
    ASSERT_EQ(net->banners().size(), 1u);

    mouseButton({640, 15}, true);  // on the banner, over the low button
    w.step();
    EXPECT_FALSE(w->input().mouseButtonDown(0)) << "the game never sees the press";
    EXPECT_EQ(w->input().touchCount(), 0);
    mouseButton({640, 15}, false);
    w.step();
    tap({640, 15});
    EXPECT_EQ(clicks("Low"), 0);
    click({580, 360});  // away from the banner presses go through
    EXPECT_EQ(clicks("Left"), 1);
    banner->hide();
    click({640, 15});
    EXPECT_EQ(clicks("Low"), 1);

    auto ad = net->createInterstitial("unit/interstitial");
    ad->loadAd(request);
    ASSERT_TRUE(net->waitUntilIdle());
    w.step();
    ad->show();
    ASSERT_TRUE(net->fullScreenAd());
    click({580, 360});
    tap({580, 360});
    EXPECT_EQ(clicks("Left"), 1) << "a full-screen ad takes every press";
    const Rect close = net->fullScreenAd()->closeButton;  // drawable pixels, origin bottom-left
    const float scale = 2560.0f / 1280.0f;
    tap({(close.x + close.width / 2) / scale, (close.y + close.height / 2) / scale});
    EXPECT_FALSE(net->fullScreenAd()) << "closed by its close button";
    click({580, 360});
    EXPECT_EQ(clicks("Left"), 2);
}

TEST(ControllerInput, SticksAndTriggersBecomeAxes) {
    Input input;
    SdlInput sdl(input);
    struct Case {
        Uint8 axis;
        Sint16 value;
        const char* name;
        float expected;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, "RightTrigger", 1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384, "RightTrigger", (16384.0f / 32767.0f - 0.05f) / 0.95f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1000, "RightTrigger", 0.0f},  // resting finger
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, "RightTrigger", 0.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, "LeftTrigger", 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, "Horizontal", -1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, 2000, "Horizontal", 0.0f},  // inside the deadzone
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, "Vertical", -1.0f},  // stick pulled back
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = c.axis;
        e.caxis.value = c.value;
        sdl.handle(e);
        EXPECT_NEAR(input.axis(c.name), c.expected, 1e-4f) << c.name << " " << c.value;
    }
    EXPECT_FLOAT_EQ(input.axis("LeftTrigger"), 1.0f) << "the triggers are separate axes";
    sdl.releaseAll();  // focus lost
    for (const char* name : {"RightTrigger", "LeftTrigger", "Horizontal", "Vertical"})
        EXPECT_EQ(input.axis(name), 0.0f) << name;
}
