/*
 * Drives worlds without a window and checks what they record for rendering. The rendering tests
 * fill a TestWorld from scene text or by adding components, step it, and read the counts, guide
 * shapes and interface draws from the RenderService's lastFrame(), so the step has to come before
 * the read. Two small components issue known draw calls for the tests to find again. The other
 * tests work on materials, line points, text sizes, shader floats and frame time summaries
 * directly, with no step in between.
 */
#include <gtest/gtest.h>

#include "engine/render/NullRenderer.h"
#include "engine/window/FrameReport.h"
#include "platform/GameObject.h"
#include "platform/MeshFilter.h"
#include "platform/render/Camera.h"
#include "platform/render/Guides.h"
#include "platform/render/ImmediateUi.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderService.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/TextMetrics.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// Draws guides the way the spline toolkit does: colour changes between shapes.
class GuideDrawer : public Component {
public:
    // The colour travels with the call, so the current guide colour stays as it was; firstColor
    // would show it otherwise.
    void onFrame() override { Guides::ray({0, 0, 0}, {0, 0, 2}, Color::cyan()); }  // a debug ray from play code
    // The colour is read before the first setColor, so firstColor holds what the pass starts with.
    // The pass ends on a mixed colour, which the next frame would see here if nothing reset it.
    void onGuidePass() override {
        firstColor = Guides::color();
        Guides::setColor(Color::red());
        Guides::line({0, 0, 0}, {1, 0, 0});
        Guides::sphere({1, 2, 3}, 0.5f);
        // Halfway from (1, 0, 0, 1) to (0, 0, 1, 1) is (0.5, 0, 0.5, 1), the value expected of the
        // last shape.
        Guides::setColor(Color::lerp(Color::red(), Color::blue(), 0.5f));
        Guides::ray({0, 1, 0}, {0, 0, 4});
    }
    // Lets onFrame() run while the world is not playing; without it the editor test would miss the
    // debug ray and find three shapes, not four.
    static void describe(TypeBuilder<GuideDrawer>& t) { t.runsWhileEditing(); }
    Color firstColor = Color::black();
};

class LabelDrawer : public Component {
public:
    std::string text = "hello";
    void onInterfacePass() override {
        // The rectangle takes its size from labelSize(), so a test can work out the expected width
        // with the same call.
        const Vector2 size = ImmediateUi::labelSize(text);
        const Rect r{10, 20, size.x, size.y};
        ImmediateUi::box(r, "");
        ImmediateUi::label(r, text);
    }
    static void describe(TypeBuilder<LabelDrawer>& t) { t.field("text", &LabelDrawer::text); }
};

void registerRenderTestTypes(TypeRegistry& r) {
    r.add<GuideDrawer>("RenderTestGuideDrawer");
    r.add<LabelDrawer>("RenderTestLabelDrawer");
}
KB_REGISTER_TYPES(registerRenderTestTypes)

const char* kCountedScene = R"({ "objects": [
  { "id": "cam", "name": "Cam", "tag": "MainCamera", "position": [0, 2, -10],
    "components": [ { "type": "Camera" } ] },
  { "id": "a", "name": "Drawn", "components": [ { "type": "MeshFilter", "Mesh": { "asset": "primitives/cube" } },
                                               { "type": "MeshRenderer" } ] },
  { "id": "b", "name": "NoShadow", "components": [ { "type": "MeshFilter", "Mesh": { "asset": "primitives/sphere" } },
                                                  { "type": "MeshRenderer", "castShadows": false } ] },
  { "id": "c", "name": "Hidden", "active": false,
    "components": [ { "type": "MeshFilter", "Mesh": { "asset": "primitives/cube" } }, { "type": "MeshRenderer" } ] },
  { "id": "d", "name": "NoMesh", "components": [ { "type": "MeshFilter" }, { "type": "MeshRenderer" } ] },
  { "id": "e", "name": "NoFilter", "components": [ { "type": "MeshRenderer" } ] },
  { "id": "f", "name": "Line", "components": [ { "type": "LineRenderer", "positions": [[0,0,0],[1,0,0],[2,1,0]] } ] },
  { "id": "g", "name": "Dot", "components": [ { "type": "LineRenderer", "positions": [[0,0,0]] } ] },
  { "id": "h", "name": "Text", "components": [ { "type": "TextMesh", "text": "Lap: 1" } ] },
  { "id": "i", "name": "Empty", "components": [ { "type": "TextMesh" } ] }
] })";

// Gives access to scenePasses(), which needs the concrete type. The pointer cast yields null both
// for a missing service and for another backend, and the throw turns either into a failed test
// instead of a null dereference.
render::NullRenderer& nullRenderer(World& w) {
    auto* r = dynamic_cast<render::NullRenderer*>(w.service<RenderService>());
    if (!r) throw std::runtime_error("no null renderer");
    return *r;
}

}  // namespace

TEST(NullRenderer, EveryWorldGetsOne) {
    test::TestWorld w;
    ASSERT_NE(w->service<RenderService>(), nullptr);
    EXPECT_EQ(w->service<RenderService>()->backendName(), "null");
    w.step(3);
    // One scene pass per step, counted although no scene was loaded.
    EXPECT_EQ(nullRenderer(w.world()).scenePasses(), 3);
}

TEST(NullRenderer, CountsWhatTheSceneWouldDraw) {
    test::TestWorld w;
    w.load(kCountedScene);
    w.step();
    const RenderStats& s = w->service<RenderService>()->lastFrame().stats;
    EXPECT_EQ(s.cameras, 1);
    // Drawn and NoShadow count. Hidden is inactive, NoMesh has a filter without a mesh, and
    // NoFilter has no filter at all.
    EXPECT_EQ(s.meshes, 2);
    // The expected sum comes from the primitives themselves, so a finer sphere would not break the
    // test.
    EXPECT_EQ(s.triangles, primitiveMesh(PrimitiveType::Cube)->triangleCount() +
                               primitiveMesh(PrimitiveType::Sphere)->triangleCount());
    // NoShadow is drawn but sets castShadows to false, which leaves Drawn.
    EXPECT_EQ(s.shadowCasters, 1);
    // Line's three points make one line, not two segments; Dot has a single point and nothing to
    // join it to.
    EXPECT_EQ(s.lines, 1);
    EXPECT_EQ(s.texts, 1);

    // Disabling a renderer or hiding its object takes it out of the next frame; without a camera nothing draws.
    w.component<MeshRenderer>("Drawn").setEnabled(false);
    w.step();
    EXPECT_EQ(w->service<RenderService>()->lastFrame().stats.meshes, 1);
    w.object("Cam").setActive(false);
    w.step();
    const RenderStats& none = w->service<RenderService>()->lastFrame().stats;
    EXPECT_EQ(none.cameras, 0);
    // NoShadow and Line are still active, so these zeros come from the missing camera alone.
    EXPECT_EQ(none.meshes, 0);
    EXPECT_EQ(none.lines, 0);
}

TEST(Guides, RecordShapesWithTheirColours) {
    test::TestWorld w;
    w->setPlaying(false);  // the editor: guides are visible
    w->createObject("g").addComponent<GuideDrawer>();
    // The second step matters: a list that grew across frames would hold eight shapes, and a
    // colour left over from the first pass would show up in firstColor.
    w.step(2);
    const auto& guides = w->service<RenderService>()->lastFrame().guides;
    ASSERT_EQ(guides.size(), 4u);
    EXPECT_EQ(guides[0].kind, GuideShape::Kind::Ray);  // the debug ray, from the frame's own hooks
    EXPECT_EQ(guides[0].color, Color::cyan());
    EXPECT_EQ(guides[1].kind, GuideShape::Kind::Line);
    EXPECT_EQ(guides[1].color, Color::red());
    EXPECT_EQ(guides[1].to, Vector3(1, 0, 0));
    EXPECT_EQ(guides[2].kind, GuideShape::Kind::Sphere);
    EXPECT_EQ(guides[2].color, Color::red());
    // A sphere keeps its centre in from.
    EXPECT_EQ(guides[2].from, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(guides[2].radius, 0.5f);
    EXPECT_EQ(guides[3].kind, GuideShape::Kind::Ray);
    EXPECT_EQ(guides[3].color, Color(0.5f, 0, 0.5f, 1));
    // The colour starts white every frame, and the debug ray left it alone.
    EXPECT_EQ(w.object("g").getComponent<GuideDrawer>()->firstColor, Color::white());
}

TEST(Guides, GuidePassOnlyWhileGuidesAreVisible) {
    test::TestWorld w;
    w->createObject("g").addComponent<GuideDrawer>();
    w.step();
    EXPECT_EQ(w->service<RenderService>()->lastFrame().guides.size(), 1u);  // playing: only the debug ray
    // Turns the guide pass on while the world goes on playing: the debug ray plus the line, sphere
    // and ray of the pass make four.
    w->setGuidesVisible(true);
    w.step();
    EXPECT_EQ(w->service<RenderService>()->lastFrame().guides.size(), 4u);
}

TEST(ImmediateUi, RecordsEachFramesLabelsAndBoxes) {
    test::TestWorld w;
    w->createObject("l").addComponent<LabelDrawer>();
    w.step(3);
    const auto& ui = w->service<RenderService>()->lastFrame().interface;
    ASSERT_EQ(ui.size(), 2u);  // one frame's worth, not three
    EXPECT_EQ(ui[0].kind, InterfaceDraw::Kind::Box);
    // A box without a caption is still recorded, and ahead of the label because it was drawn
    // first.
    EXPECT_EQ(ui[0].text, "");
    EXPECT_EQ(ui[1].kind, InterfaceDraw::Kind::Label);
    EXPECT_EQ(ui[1].text, "hello");
    EXPECT_EQ(ui[1].rect.x, 10);
    EXPECT_EQ(ui[1].rect.width, ImmediateUi::labelSize("hello").x);
}

TEST(ImmediateUi, LabelSizeFollowsTheText) {
    const Vector2 one = ImmediateUi::labelSize("Waypoints:{3;4}");
    const Vector2 longer = ImmediateUi::labelSize("Waypoints:{3;4} and more");
    const Vector2 seven = ImmediateUi::labelSize("a\nb\nc\nd\ne\nf\ng");
    EXPECT_GT(longer.x, one.x);
    EXPECT_EQ(longer.y, one.y);
    // Six line breaks make seven lines. Once the padding above and below is taken off, each line
    // is exactly kFontSize high, with no extra gap between lines.
    EXPECT_NEAR(seven.y - 2 * ImmediateUi::kPadding, 7 * ImmediateUi::kFontSize, 1e-3);
    EXPECT_GT(ImmediateUi::labelSize("").y, 0);  // an empty label still has a line's height
    // Characters the font lacks still take room, so a label never collapses.
    EXPECT_GT(ImmediateUi::labelSize("\xC3\xA9t\xC3\xA9").x, ImmediateUi::labelSize("t").x);
}

TEST(Materials, RendererCopyIsItsOwn) {
    test::TestWorld w;
    GameObject& a = createPrimitive(w.world(), PrimitiveType::Sphere);
    GameObject& b = createPrimitive(w.world(), PrimitiveType::Sphere);
    EXPECT_EQ(a.name(), "Sphere");
    ASSERT_NE(a.getComponent<MeshFilter>(), nullptr);
    // The same mesh object, not an equal one: primitives of a kind share their mesh.
    EXPECT_EQ(a.getComponent<MeshFilter>()->sharedMesh(), primitiveMesh(PrimitiveType::Sphere));
    EXPECT_NEAR(a.getComponent<MeshFilter>()->sharedMesh()->bounds().extents.y, 0.5f, 1e-4f);

    auto shared = Material::create(Color::green());
    MeshRenderer& ra = *a.getComponent<MeshRenderer>();
    MeshRenderer& rb = *b.getComponent<MeshRenderer>();
    ra.setSharedMaterial(shared);
    rb.setSharedMaterial(shared);
    // The first material() call copies the shared material and puts the copy in its place, so
    // sharedMaterial() no longer returns what was set.
    MaterialPtr own = ra.material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(ra.material(), own);        // made once
    EXPECT_EQ(ra.sharedMaterial(), own);  // and drawn with from now on
    own->color = Color::red();
    // Neither the original nor the other renderer using it sees the change made to the copy.
    EXPECT_EQ(shared->color, Color::green());
    EXPECT_EQ(rb.drawMaterial()->color, Color::green());
    // A map dot: a fresh copy of a template material with the place's colour.
    MaterialPtr dot = Material::copyOf(shared);
    dot->color = Color::yellow();
    // Unlike setSharedMaterial(), this hands over a material as the renderer's own, so material()
    // returns it without another copy.
    rb.setMaterial(dot);
    EXPECT_EQ(rb.material(), dot);
    EXPECT_EQ(shared->color, Color::green());
    rb.setSharedMaterial(shared);
    EXPECT_NE(rb.material(), shared);  // setting a shared one drops the copy; the next material() copies again
    // Without any material the copy starts from the default and leaves the default alone.
    MeshRenderer& bare = w->createObject("bare").addComponent<MeshRenderer>();
    bare.material()->color = Color::black();
    // This tells something only because the default is not black to begin with.
    EXPECT_NE(Material::defaultMaterial()->color, Color::black());
}

TEST(Materials, SceneFilesTakeAssetsAndInlineMaterials) {
    // Declared before the world, so the folder outlives it; locals are destroyed in reverse order.
    test::TempDir dir;
    std::filesystem::create_directories(dir / "materials");
    dir.write("materials/red.json", R"({ "color": [1, 0, 0, 1], "lit": false })");
    // Three numbers where red.json has four: the colour is the one thing wrong here, so the error
    // has to name it.
    dir.write("materials/bad.json", R"({ "color": [1, 0, 0], "lit": false })");
    test::TestWorld w(dir.path());
    w.load(R"({ "objects": [
      { "id": "a", "name": "A", "components": [ { "type": "MeshRenderer", "material": { "asset": "materials/red.json" } } ] },
      { "id": "b", "name": "B", "components": [ { "type": "MeshRenderer", "material": { "asset": "materials/red.json" } } ] },
      { "id": "c", "name": "C", "components": [ { "type": "LineRenderer", "material": { "color": [0, 0, 1, 0.5] } } ] } ] })");
    const MaterialPtr& a = w.component<MeshRenderer>("A").sharedMaterial();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, w.component<MeshRenderer>("B").sharedMaterial());  // one asset, shared
    EXPECT_EQ(a->color, Color::red());
    EXPECT_FALSE(a->lit);
    // The name is the file name without folder and extension.
    EXPECT_EQ(a->name, "red");
    const MaterialPtr& c = w.component<LineRenderer>("C").sharedMaterial();
    ASSERT_NE(c, nullptr);
    // An alpha of 0.5 in the inline colour is enough to make it transparent.
    EXPECT_TRUE(c->isTransparent());

    try {
        w.load(R"({ "objects": [ { "id": "a", "name": "A",
          "components": [ { "type": "MeshRenderer", "material": { "asset": "materials/bad.json" } } ] } ] })");
        // FAIL() records the failure and returns from the test; it does not throw by default, so
        // the catch below cannot swallow it.
        FAIL() << "a bad material file loaded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("color"), std::string::npos) << e.what();
    }
    EXPECT_NO_THROW(w.object("A"));  // the scene that was there is untouched
    try {
        // The value is a valid colour, so only the unknown key can make this load fail.
        w.load(R"({ "objects": [ { "id": "a", "name": "A",
          "components": [ { "type": "MeshRenderer", "material": { "colour": [1, 1, 1, 1] } } ] } ] })");
        FAIL() << "an unknown material field loaded";
    } catch (const SceneFileError& e) {
        // The path says where in the scene the error lies, the message which key it was.
        EXPECT_NE(e.path().find("material"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("colour"), std::string::npos) << e.what();
    }
}

TEST(LineRenderer, PointsInLocalOrWorldSpace) {
    test::TestWorld w;
    GameObject& g = w->createObject("line");
    // The offset of 10 along x is what tells local from world points below.
    g.transform().setPosition({10, 0, 0});
    LineRenderer& l = g.addComponent<LineRenderer>();
    l.setPositionCount(2);
    l.setPosition(1, {0, 0, 5});
    EXPECT_EQ(l.getPosition(0), Vector3::zero());
    // World space is the default, so the point comes back as it was set, without the object's
    // offset.
    EXPECT_EQ(l.worldPositions()[1], Vector3(0, 0, 5));
    l.useWorldSpace = false;
    EXPECT_EQ(l.worldPositions()[1], Vector3(10, 0, 5));
    // With two points the valid indices are 0 and 1; beyond either end the calls throw instead of
    // clamping.
    EXPECT_THROW(l.setPosition(2, {}), std::out_of_range);
    EXPECT_THROW(l.getPosition(-1), std::out_of_range);
    // A negative count, by contrast, is taken as zero.
    l.setPositionCount(-3);
    EXPECT_EQ(l.positionCount(), 0);
    l.startWidth = 0.1f;
    l.endWidth = 0.3f;
    // Widths blend linearly along the line: halfway from 0.1 to 0.3 is 0.2.
    EXPECT_FLOAT_EQ(l.widthAt(0.5f), 0.2f);
}

TEST(TextMesh, SizeAndAnchor) {
    test::TestWorld w;
    TextMesh& t = w->createObject("t").addComponent<TextMesh>();
    t.text = "1:Kart3\n2:Kart1";
    t.characterSize = 2.0f;
    const Vector2 size = t.localSize();
    EXPECT_FLOAT_EQ(size.y, 4.0f);  // two lines of characterSize
    // The width of the longer line in the interface font, scaled from its pixels to characterSize.
    EXPECT_NEAR(size.x, measureText("1:Kart3", 100.0f).x * 2.0f / 100.0f, 1e-4);
    t.lineSpacing = 1.5f;
    EXPECT_FLOAT_EQ(t.localSize().y, 5.0f);  // the second line starts 1.5 lines down
    // Back to single spacing, so that the size measured above holds for the anchors below.
    t.lineSpacing = 1.0f;
    t.anchor = TextAnchor::UpperLeft;
    EXPECT_EQ(t.anchorOffset(), Vector2(0, 0));
    t.anchor = TextAnchor::MiddleCenter;
    // The offset leads from the anchor to the text's upper left corner with y up: half the width
    // to the left and half the height up, here 2.0.
    EXPECT_EQ(t.anchorOffset(), Vector2(-size.x * 0.5f, size.y * 0.5f));
    t.anchor = TextAnchor::LowerRight;
    EXPECT_EQ(t.anchorOffset(), Vector2(-size.x, size.y));
}

TEST(ShaderGlobals, FloatsByNameEachWorldItsOwn) {
    test::TestWorld a, b;
    ShaderGlobals& g = ShaderGlobals::of(a.world());
    // Comparing addresses shows that a world keeps one instance and does not hand out copies.
    EXPECT_EQ(&ShaderGlobals::of(a.world()), &g);
    EXPECT_EQ(g.getFloat("_CurvatureX"), 0.0f);
    // Asked after the read on purpose: reading an unset name gives 0 without creating it.
    EXPECT_FALSE(g.hasFloat("_CurvatureX"));
    g.setFloat("_CurvatureX", 0.002f);
    g.setFloat("_Dist", 12.0f);
    g.setFloat("_CurvatureX", -0.001f);
    EXPECT_EQ(g.getFloat("_CurvatureX"), -0.001f);
    EXPECT_EQ(g.getFloat("_Dist"), 12.0f);
    EXPECT_EQ(g.getFloat("_CurvatureY"), 0.0f);
    EXPECT_FALSE(ShaderGlobals::of(b.world()).hasFloat("_Dist")) << "another world sees none of them";
    g.clear();
    EXPECT_FALSE(g.hasFloat("_Dist"));
}

TEST(FrameReport, MedianAndPercentile) {
    std::vector<double> v;
    for (int i = 1; i <= 100; ++i) v.push_back(i);
    // The result is a value from the list, not the 50.5 between the two middle ones.
    EXPECT_EQ(engine::FrameReport::quantile(v, 0.5), 50);
    EXPECT_EQ(engine::FrameReport::quantile(v, 0.95), 95);
    EXPECT_EQ(engine::FrameReport::quantile({7}, 0.95), 7);
    // No samples give 0 instead of an error.
    EXPECT_EQ(engine::FrameReport::quantile({}, 0.5), 0);
    engine::FrameReport r({"update", "render"});
    // Each frame takes its total time, one time per name given above in the same order, and
    // whether the scene had settled.
    r.add(0.010, {0.002, 0.007}, false);
    r.add(0.020, {0.004, 0.015}, false);
    const std::string text = r.text("Frame times");
    EXPECT_NE(text.find("2 frames"), std::string::npos);
    EXPECT_NE(text.find("render"), std::string::npos);
    // Times go in as seconds and come out as milliseconds, so 0.015 is printed as 15.00.
    EXPECT_NE(text.find("15.00"), std::string::npos) << text;
    EXPECT_EQ(text.find("worst"), std::string::npos) << "no frame of a settled scene yet";
    r.add(0.060, {0.001, 0.001}, false);  // a scene's first second: a load, not a stall
    r.add(0.030, {0.001, 0.001}, true);
    // The unsettled frame of 60 ms is longer but left out, so the settled one of 30 ms is the
    // worst.
    EXPECT_NE(r.text("Frame times").find("worst      30.00 ms"), std::string::npos) << r.text("Frame times");
}
