// The GL renderer in a real window: what it draws lands where the camera projects it, and the world bend
// moves it as the shader parameters say. Runs under the display it finds, or re-runs itself under xvfb-run;
// skipped when neither is there.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/render/Image.h"
#include "engine/window/Window.h"
#include "platform/GameObject.h"
#include "platform/MeshFilter.h"
#include "platform/render/Camera.h"
#include "platform/render/Guides.h"
#include "platform/render/ImmediateUi.h"
#include "platform/render/RenderService.h"
#include "platform/render/ShaderGlobals.h"
#include "tests/engine/window/DisplayForTests.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

class CornerLabel : public Component {
public:
    void onInterfacePass() override { ImmediateUi::label({10, 20, 300, 40}, "XXXXXXXX"); }
};
class GuideBall : public Component {
public:
    void onGuidePass() override {
        Guides::setColor(Color::magenta());
        Guides::sphere({0, -1, 8}, 0.5f);
    }
};
// A quad facing the camera, built in code; on the third frame its vertices move 14 units to the right, which the
// renderer only shows if it uploads the changed mesh again.
class QuadMover : public Component {
public:
    void onFirstFrame() override {
        mesh_ = Mesh::create("quad");
        place(-7.0f);
        // Clockwise as seen from the camera (from -z): the front face.
        mesh_->setTriangles({0, 3, 2, 0, 2, 1});
        gameObject().getComponent<MeshFilter>()->setSharedMesh(mesh_);
    }
    void onFrame() override {
        if (++frames_ == 3) place(7.0f);
    }

private:
    void place(float x) {
        mesh_->setVertices({{x - 1, -1, 0}, {x + 1, -1, 0}, {x + 1, 1, 0}, {x - 1, 1, 0}});
        mesh_->recalculateBounds();
    }
    MeshPtr mesh_;
    int frames_ = 0;
};

void registerScreenshotTestTypes(TypeRegistry& r) {
    r.add<QuadMover>("RenderTestQuadMover");
    r.add<CornerLabel>("RenderTestCornerLabel");
    r.add<GuideBall>("RenderTestGuideBall");
}
KB_REGISTER_TYPES(registerScreenshotTestTypes)

const char* kScene = R"({ "objects": [
  { "id": "cam", "name": "Cam", "tag": "MainCamera", "position": [0, 0, 0],
    "components": [ { "type": "Camera", "fieldOfView": 60, "clearFlags": "SolidColor",
                      "backgroundColor": [0.2, 0.2, 0.2, 1] }, { "type": "RenderTestCornerLabel" },
                    { "type": "RenderTestGuideBall" } ] },
  { "id": "sun", "name": "Sun", "rotation": [50, 20, 0], "components": [ { "type": "Light", "shadows": true } ] },
  { "id": "floor", "name": "Floor", "position": [0, -4, 20], "scale": [4, 1, 4],
    "components": [ { "type": "MeshFilter", "Mesh": { "asset": "primitives/plane" } },
                    { "type": "MeshRenderer", "material": { "color": [0.8, 0.8, 0.8, 1] } } ] },
  { "id": "red", "name": "Red", "position": [-3, 0, 20], "scale": [2, 2, 2],
    "components": [ { "type": "MeshFilter", "Mesh": { "asset": "primitives/sphere" } },
                    { "type": "MeshRenderer", "material": { "color": [1, 0, 0, 1], "lit": false } } ] },
  { "id": "green", "name": "Green", "position": [4, -1, 15], "rotation": [0, 30, 0], "scale": [2, 2, 2],
    "components": [ { "type": "MeshFilter", "Mesh": { "asset": "primitives/cube" } },
                    { "type": "MeshRenderer", "material": { "color": [0, 1, 0, 1], "lit": false } } ] },
  { "id": "line", "name": "Line",
    "components": [ { "type": "LineRenderer", "positions": [[-5, 3, 12], [5, 3, 12]], "startWidth": 0.6, "endWidth": 0.6,
                      "material": { "color": [0, 0, 1, 1], "lit": false } } ] },
  { "id": "quad", "name": "Quad", "position": [0, 1.5, 14],
    "components": [ { "type": "MeshFilter" }, { "type": "MeshRenderer", "material": { "color": [0, 1, 1, 1], "lit": false } },
                    { "type": "RenderTestQuadMover" } ] },
  { "id": "text", "name": "Text", "position": [0, -2.5, 10],
    "components": [ { "type": "TextMesh", "text": "Lap: 1", "anchor": "MiddleCenter", "color": [1, 1, 0, 1] } ] }
] })";

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(const render::Image& img, const Vector3& screen) {
    // Screen points run up from the bottom; image rows run down from the top.
    const int x = static_cast<int>(screen.x), y = img.height - 1 - static_cast<int>(screen.y);
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return {-1, -1, -1};
    const std::uint8_t* p =
        &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
}

bool near(const Rgb& c, int r, int g, int b) {
    return std::abs(c.r - r) <= 8 && std::abs(c.g - g) <= 8 && std::abs(c.b - b) <= 8;
}

}  // namespace

TEST(GlScreenshot, DrawsWhereTheCameraProjectsAndBendsByTheShaderParameters) {
    KB_WINDOW_TEST_NEEDS_A_DISPLAY();
    test::TempDir dir;
    test::TestWorld w;
    w.load(kScene);
    w->setGuidesVisible(true);
    engine::WindowOptions o = test::screenshotRun(3, (dir / "flat.png").string());
    ASSERT_EQ(test::ignoringDriverLeaks([&] { return engine::runWindowed(w.world(), o); }), 0);
    EXPECT_EQ(w->service<RenderService>()->backendName(), "null");  // handed back when the window closed

    std::string err;
    auto flat = render::readImage(o.screenshot, &err);
    ASSERT_TRUE(flat.has_value()) << err;
    const Camera& cam = w.component<Camera>("Cam");
    ASSERT_EQ(flat->width, static_cast<int>(cam.pixelSize().x));
    ASSERT_EQ(flat->height, static_cast<int>(cam.pixelSize().y));
    EXPECT_GT(render::summarize(*flat).distinctColors, 8);

    const Vector3 redAt = cam.worldToScreenPoint({-3, 0, 20});
    const Vector3 greenAt = cam.worldToScreenPoint({4, -1, 15});
    const Vector3 lineAt = cam.worldToScreenPoint({0, 3, 12});
    EXPECT_TRUE(near(pixelAt(*flat, redAt), 255, 0, 0)) << pixelAt(*flat, redAt).r << "," << pixelAt(*flat, redAt).g;
    EXPECT_TRUE(near(pixelAt(*flat, greenAt), 0, 255, 0));
    EXPECT_TRUE(near(pixelAt(*flat, lineAt), 0, 0, 255));
    // The quad was moved on the third frame: drawn where it went, front face towards the camera.
    EXPECT_TRUE(near(pixelAt(*flat, cam.worldToScreenPoint({7, 1.5f, 14})), 0, 255, 255));
    EXPECT_FALSE(near(pixelAt(*flat, cam.worldToScreenPoint({-7, 1.5f, 14})), 0, 255, 255));
    EXPECT_TRUE(near(pixelAt(*flat, {5, static_cast<float>(flat->height) - 5, 0}), 51, 51, 51));  // background
    // The interface label sits at the top-left (interface y runs down): some white text in its rect.
    int white = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 10; x < 300; ++x)
            if (near(pixelAt(*flat, {static_cast<float>(x), static_cast<float>(flat->height - 1 - y), 0}), 255, 255,
                     255))
                ++white;
    EXPECT_GT(white, 50);
    // Guides are drawn over the scene in their colour.
    EXPECT_TRUE(near(pixelAt(*flat, cam.worldToScreenPoint({0, -1, 7.5f})), 255, 0, 255));

    // Bend by the squared distance along the view beyond 5: the red ball (20 ahead) moves up by
    // 0.01 * 15^2 = 2.25 units and right by 0.005 * 15^2 = 1.125, as seen from the camera.
    ShaderGlobals& globals = ShaderGlobals::of(w.world());
    globals.setFloat("_CurvatureX", 0.005f);
    globals.setFloat("_CurvatureY", 0.01f);
    globals.setFloat("_Dist", 5.0f);
    o.screenshot = (dir / "bent.png").string();
    ASSERT_EQ(test::ignoringDriverLeaks([&] { return engine::runWindowed(w.world(), o); }), 0);
    auto bent = render::readImage(o.screenshot, &err);
    ASSERT_TRUE(bent.has_value()) << err;
    const Vector3 bentRedAt = cam.worldToScreenPoint(Vector3(-3, 0, 20) + Vector3(1.125f, 2.25f, 0));
    EXPECT_TRUE(near(pixelAt(*bent, bentRedAt), 255, 0, 0));
    EXPECT_FALSE(near(pixelAt(*bent, cam.worldToScreenPoint({-3, -0.9f, 20})), 255, 0, 0));
    EXPECT_GT(std::abs(bentRedAt.y - redAt.y), 40.0f);
}

TEST(GlScreenshot, KeepsToTheTargetFrameRateWithoutVsync) {
    KB_WINDOW_TEST_NEEDS_A_DISPLAY();
    test::TestWorld w;
    w.load(kScene);
    w->time().setTargetFrameRate(20);
    engine::WindowOptions o;
    o.frames = 10;
    o.vsync = false;
    o.pauseOnFocusLoss = false;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(test::ignoringDriverLeaks([&] { return engine::runWindowed(w.world(), o); }), 0);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 0.4);  // ten frames at 20 per second wait at least nine periods of 50 ms
    EXPECT_EQ(w->time().frameCount(), 10);
}
