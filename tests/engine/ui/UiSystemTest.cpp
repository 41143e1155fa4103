/*
 * Drives the interface from simulated mouse and touch input through to the calls that widgets
 * make, and checks the layout underneath. Most tests share one scene, in which a button is bound
 * to a probe component that writes down what it receives. Input and field changes take effect when
 * the world steps, so a test sets something, steps, and then reads rects, hit tests, click counts
 * or the probe's list. Positions are window pixels counted up from the bottom-left, and the
 * default 1280x720 window makes one canvas unit one pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/UiSystem.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiRect.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {
// Records what the UI calls on it.
class UiProbe : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
public:
    // Kept in the order of arrival, so tests can compare the whole sequence.
    std::vector<std::string> calls;
    // Kept apart from calls, so the number of drag steps does not disturb the order checked there.
    std::vector<Vector2> drags;
    void none() { calls.push_back("none"); }
    void withInt(int v) { calls.push_back("int " + std::to_string(v)); }
    // std::to_string writes six decimals, so 0.5 is recorded as "float 0.500000".
    void withFloat(float v) { calls.push_back("float " + std::to_string(v)); }
    void withBool(bool v) { calls.push_back(v ? "bool true" : "bool false"); }
    void withText(std::string v) { calls.push_back("text " + v); }
    void onPointerDown(const PointerEvent&) override { calls.push_back("down"); }
    void onPointerUp(const PointerEvent&) override { calls.push_back("up"); }
    void onDrag(const PointerEvent& e) override { drags.push_back(e.delta); }
    void onEndDrag(const PointerEvent&) override { calls.push_back("end drag"); }
    // Bindings name their method by string, so only the methods listed here can be bound; the
    // pointer handlers are reached through their interfaces.
    static void describe(TypeBuilder<UiProbe>& t) {
        t.method("none", &UiProbe::none)
            .method("withInt", &UiProbe::withInt)
            .method("withFloat", &UiProbe::withFloat)
            .method("withBool", &UiProbe::withBool)
            .method("withText", &UiProbe::withText);
    }
};
// The name must match the "type" and "component" strings in kScene.
void registerUiProbe(TypeRegistry& r) { r.add<UiProbe>("UiProbe"); }
KB_REGISTER_TYPES(registerUiProbe)

// A canvas with a 200x100 button centred at (640, 360) (reference pixels), bound to the probe.
constexpr const char* kScene = R"({"objects": [
  {"id": "probe", "name": "Probe", "components": [{"type": "UiProbe"}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
  {"id": "button", "name": "Button", "parent": "canvas", "components": [
     {"type": "UiRect", "sizeDelta": [200, 100]}, {"type": "Image"},
     {"type": "Button", "onClick": [{"target": {"ref": "probe", "component": "UiProbe"}, "method": "withInt", "argument": 9}]}]},
  {"id": "cover", "name": "Cover", "parent": "canvas", "active": false, "components": [
     {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Panel"}]}
]})";

class Ui : public ::testing::Test {
protected:
    test::TestWorld w;
    // The step after loading runs the first layout, so rects and hit tests are valid when a test
    // begins.
    void SetUp() override {
        w.load(kScene);
        w.step();
    }
    UiProbe& probe() { return w.component<UiProbe>("Probe"); }
    // Press and release fall in separate steps, so the interface sees a pointer that is held
    // before it is let go.
    void click(Vector2 p) {
        w->input().movePointer(p);
        w->input().pressMouse(0);
        w.step();
        w->input().releaseMouse(0);
        w.step();
    }
};
}  // namespace

TEST_F(Ui, LayoutPlacesAnchoredRectsInScreenPixels) {
    const UiRect& r = w.component<UiRect>("Button");
    // The button is centred, so its lower-left corner is at 640 - 100 and 360 - 50.
    EXPECT_EQ(r.screenRect(), (Rect{540, 310, 200, 100}));
    // A stretched rect fills its parent; twice the reference size scales everything by two.
    w->input().setScreenSize({2560, 1440});
    // The cover is inactive in the scene and has to be switched on to be laid out.
    w.object("Cover").setActive(true);
    w.step();
    EXPECT_EQ(w.component<UiRect>("Cover").screenRect(), (Rect{0, 0, 2560, 1440}));
    EXPECT_EQ(r.screenRect(), (Rect{1080, 620, 400, 200}));
    EXPECT_FLOAT_EQ(w.component<Canvas>("Canvas").scaleFactor(), 2.0f);
}

TEST(CanvasScale, BlendsWidthAndHeightButKeepsTheWholeWidthOnAnUprightScreen) {
    Canvas canvas;  // 1280x720, halfway between width and height
    // On an upright 390x844 screen the blend would give about 0.6 and make the 1280 units some 765
    // pixels wide, cutting off both sides. The width ratio, about 0.305, fits them exactly.
    const struct {
        Vector2 screen;
        float scale;
    } cases[] = {
        {{1280, 720}, 1.0f},
        {{2560, 1440}, 2.0f},
        {{844, 390}, std::sqrt(844.0f / 1280.0f * 390.0f / 720.0f)},    // a phone on its side: the blend
        {{390, 844}, 390.0f / 1280.0f},                                 // upright: the whole width shows
        {{1024, 768}, std::sqrt(1024.0f / 1280.0f * 768.0f / 720.0f)},  // landscape, if narrower: the blend
        {{720, 1280}, 720.0f / 1280.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(canvas.scaleFactorFor(c.screen), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
}

TEST_F(Ui, AnchorsPivotAndMarginsFollowTheParent) {
    GameObject& corner = w->createObject("Corner", &w.object("Canvas").transform());
    UiRect& r = corner.addComponent<UiRect>();
    // Anchor and pivot share the bottom-right corner, so anchoredPosition is the offset of the
    // rect's own corner from the canvas's.
    r.anchorMin = r.anchorMax = {1, 0};  // bottom-right corner
    r.pivot = {1, 0};
    r.anchoredPosition = {-10, 20};
    r.sizeDelta = {50, 30};
    GameObject& inset = w->createObject("Inset", &corner.transform());
    UiRect& in = inset.addComponent<UiRect>();
    in.anchorMin = {0, 0};
    in.anchorMax = {1, 1};
    in.sizeDelta = {-10, -10};  // 5 in from every edge
    w.step();
    // The right edge is 10 in from 1280 and the rect 50 wide, so it starts at 1220; its bottom is
    // 20 up.
    EXPECT_EQ(r.screenRect(), (Rect{1220, 20, 50, 30}));
    EXPECT_EQ(in.screenRect(), (Rect{1225, 25, 40, 20}));
    // A move made from code is kept by the next layouts.
    corner.transform().setPosition({100, 100, 0});
    // Two steps, so that a layout which put the rect back to its anchors would show.
    w.step(2);
    // setPosition moves the pivot, here the bottom-right corner, to (100, 100); the rect extends
    // 50 to its left.
    EXPECT_EQ(r.screenRect(), (Rect{50, 100, 50, 30}));
}

TEST_F(Ui, ButtonBindingsPassTheirArgumentAsTheMethodTakesIt) {
    struct Case {
        const char* method;
        Value argument;
        const char* expected;
    };
    const Case cases[] = {{"none", Value(), "none"},
                          {"withInt", Value(7), "int 7"},
                          {"withFloat", Value(0.5), "float 0.500000"},
                          {"withBool", Value(true), "bool true"},
                          {"withText", Value("Road"), "text Road"}};
    Button& b = w.component<Button>("Button");
    for (const Case& c : cases) {
        // Replaces the scene's own binding, so exactly one call is expected for each click.
        b.onClick = {UiBinding{Handle<Component>(&probe()), c.method, c.argument}};
        probe().calls.clear();
        click({640, 360});
        // Stops before the list is indexed if nothing was called.
        ASSERT_EQ(probe().calls.size(), 1u) << c.method;
        EXPECT_EQ(probe().calls[0], c.expected);
    }
}

TEST_F(Ui, ClickNeedsPressAndReleaseOverTheButton) {
    Button& b = w.component<Button>("Button");
    // The rect covers x 540 to 740 and y 310 to 410, and its upper edges are exclusive: 739 is
    // still a hit, 740 in the next click is not.
    click({739, 409});  // inside, at the far corner
    EXPECT_EQ(probe().calls, std::vector<std::string>{"int 9"});
    click({740, 360});  // just outside
    w->input().movePointer({640, 360});
    w->input().pressMouse(0);
    w.step();
    w->input().movePointer({900, 360});  // released elsewhere
    w->input().releaseMouse(0);
    w.step();
    // Of the three attempts only the first counts: the second began outside and the third ended
    // outside.
    EXPECT_EQ(b.clickCount(), 1);
    b.interactable = false;
    click({640, 360});
    EXPECT_EQ(b.clickCount(), 1);
}

TEST_F(Ui, OpenPanelCatchesPressesMeantForWhatLiesUnder) {
    w.object("Cover").setActive(true);
    // The cover stretches over the whole canvas and comes after the button among its siblings, so
    // it lies on top and takes the press.
    click({640, 360});
    EXPECT_EQ(w.component<Button>("Button").clickCount(), 0);
    w.object("Cover").setActive(false);
    click({640, 360});
    EXPECT_EQ(w.component<Button>("Button").clickCount(), 1);
    // A canvas of a higher sorting order lies over this one.
    GameObject& top = w->createObject("Top");
    top.addComponent<Canvas>().sortingOrder = 5;
    GameObject& shield = w->createObject("Shield", &top.transform());
    shield.addComponent<UiRect>().sizeDelta = {20, 20};
    shield.addComponent<Image>();
    // The new canvas and its shield need one layout before they can be hit.
    w.step();
    EXPECT_EQ(UiSystem::of(w.world())->hitTest({640, 360}), &shield);
    // The shield covers only 630 to 650, so at 600 the pointer reaches the button on the lower
    // canvas.
    EXPECT_EQ(UiSystem::of(w.world())->hitTest({600, 360}), &w.object("Button"));
}

TEST_F(Ui, RotatedAndScaledRectsAreHitWhereTheyAreDrawn) {
    GameObject& b = w.object("Button");
    b.transform().setLocalEulerAngles({0, 0, 90});  // now 100 wide, 200 high
    w.step();
    UiSystem& ui = *UiSystem::of(w.world());
    // 90 above the centre is outside the unturned button, which reaches 50, but inside the turned
    // one, which reaches 100. The next point, 80 to the right, is the reverse.
    EXPECT_EQ(ui.hitTest({640, 450}), &b);
    EXPECT_EQ(ui.hitTest({720, 360}), nullptr);
    b.transform().setLocalEulerAngles({0, 0, 0});
    b.transform().setLocalScale({0.5f, 0.5f, 1});
    w.step();
    // At half scale the button spans 590 to 690, so 700 is outside and 680 inside.
    EXPECT_EQ(ui.hitTest({700, 360}), nullptr);
    EXPECT_EQ(ui.hitTest({680, 360}), &b);
    b.transform().setLocalScale({0, 0, 1});  // shrunk to nothing: no hit, no NaN trouble
    w.step();
    EXPECT_EQ(ui.hitTest({640, 360}), nullptr);
}

TEST_F(Ui, DragGoesToTheHandlerAndCancelsTheClick) {
    GameObject& pad = w->createObject("Pad", &w.object("Button").transform());
    pad.addComponent<UiRect>().sizeDelta = {40, 40};
    pad.addComponent<Image>();
    // The pad handles press, drag and release but not clicks, and it is a child of the button, so
    // a click on it can pass up to its parent.
    UiProbe& p = pad.addComponent<UiProbe>();
    w.step();
    w->input().touchBegan(3, {640, 360});
    w.step();
    w->input().touchMoved(3, {642, 360});  // under the drag threshold
    w.step();
    EXPECT_TRUE(p.drags.empty());
    w->input().touchMoved(3, {660, 370});
    w.step();
    // The finger lifts 10 pixels further on than its last move; that stretch must still arrive as
    // a drag.
    w->input().touchEnded(3, {670, 370});
    w.step();
    // The release is reported before the end of the drag.
    EXPECT_EQ(p.calls, (std::vector<std::string>{"down", "up", "end drag"}));
    ASSERT_EQ(p.drags.size(), 2u);
    // Counted from the last position, (642, 360), and not from the press at 640: the small move
    // that stayed under the threshold is not added in.
    EXPECT_EQ(p.drags[0], (Vector2{18, 10}));
    EXPECT_EQ(p.drags[1], (Vector2{10, 0}));
    EXPECT_EQ(w.component<Button>("Button").clickCount(), 0);  // the Pad has no click handler: the button's
    // A tap without a drag clicks the button through the pad (the nearest click handler up the hierarchy).
    w->input().touchBegan(4, {640, 360});
    w.step();
    w->input().touchEnded(4, {640, 360});
    w.step();
    EXPECT_EQ(w.component<Button>("Button").clickCount(), 1);
}

TEST_F(Ui, TwoFingersPressTwoWidgetsIndependently) {
    GameObject& other = w->createObject("Other", &w.object("Canvas").transform());
    other.addComponent<UiRect>().anchoredPosition = {300, 0};
    Button& second = other.addComponent<Button>();
    w.step();
    // Both fingers land within the same step, and each must keep a press of its own.
    w->input().touchBegan(0, {640, 360});
    w->input().touchBegan(1, {940, 360});
    w.step();
    EXPECT_TRUE(w.component<Button>("Button").isPressed());
    EXPECT_TRUE(second.isPressed());
    w->input().touchEnded(1, {940, 360});
    w.step();
    EXPECT_EQ(second.clickCount(), 1);
    // Lifting finger 1 ends only the press it began; finger 0 still holds its button.
    EXPECT_TRUE(w.component<Button>("Button").isPressed());
}

TEST_F(Ui, SliderFollowsThePointerOnlyWhenInteractable) {
    GameObject& s = w->createObject("Slider", &w.object("Canvas").transform());
    s.addComponent<UiRect>().sizeDelta = {400, 20};  // x 440..840
    Slider& slider = s.addComponent<Slider>();
    w.step();
    w->input().movePointer({540, 360});
    w->input().pressMouse(0);
    w.step();
    // The press alone sets the value, with no drag needed: (540 - 440) / 400 = 0.25.
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    w->input().movePointer({940, 360});  // past the end
    w.step();
    // The pointer is still held, and 100 pixels past the end the value stops at 1.
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    w->input().releaseMouse(0);
    w.step();
    slider.interactable = false;
    // The left end would mean 0, so a value still at 1 shows that the click was ignored.
    click({440, 360});
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    // Code may set the value of a slider that is not interactable, and it is held to the range
    // from 0 to 1.
    slider.setValue(-3.0f);
    EXPECT_FLOAT_EQ(slider.value(), 0.0f);
    // NaN compares false with every number, so an ordinary range check can let it through; the
    // value must be 0 here too.
    slider.setValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider.value(), 0.0f);
}

TEST_F(Ui, MissingTargetOrMethodIsLoggedNotFatal) {
    Button& b = w.component<Button>("Button");
    // Added after the scene's own binding, so the button now has a good one and one whose method
    // does not exist.
    b.onClick.push_back(UiBinding{Handle<Component>(&probe()), "nope", Value()});
    log::Capture capture;
    click({640, 360});
    EXPECT_EQ(probe().calls, std::vector<std::string>{"int 9"});  // the other binding still runs
    EXPECT_EQ(capture.errorCount(), 1);
    capture.clear();
    // The button's handles now point at a component that is gone; a click must notice this and not
    // call into it.
    w->destroyImmediate(w.object("Probe"));
    click({640, 360});
    ASSERT_EQ(capture.lines().size(), 2u);  // one line per binding whose target is gone
    EXPECT_EQ(capture.lines()[0].text, "\"Button\": the component bound to \"withInt\" is missing");
    // The click counts even when none of its bindings could run.
    EXPECT_EQ(b.clickCount(), 2);
}

TEST(UiFile, BadBindingIsReportedWithItsPlace) {
    test::TestWorld w;
    try {
        // An array is no argument a binding can take, so the load has to throw.
        w.load(R"({"objects": [{"id": "b", "name": "b", "components": [
            {"type": "Button", "onClick": [{"target": null, "method": "x", "argument": [1, 2]}]}]}]})");
        FAIL() << "no error";
    } catch (const SceneFileError& e) {
        // The path leads through object, component and binding to the very field, so that an
        // author can find it in the file.
        EXPECT_EQ(e.path(), "objects[0].components[0].onClick[0].argument");
    }
}

TEST_F(Ui, NothingFiresWhileTheSceneIsEdited) {
    // Input still arrives and the world still steps, but outside play mode the button must not
    // call its bindings.
    w->setPlaying(false);
    click({640, 360});
    EXPECT_TRUE(probe().calls.empty());
}
