// Shadows in a real window follow their casters: one that never moves casts, one that stood still long enough to
// be kept in the shadow map and then moved leaves no shadow behind, and one that moves every frame casts where it
// is now. Read back from
// the window (or skipped without a display).
#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "platform/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "tests/engine/window/DisplayForTests.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

constexpr int kJumpFrame = 45;  // after the still casters went into the kept map
constexpr int kFrames = 48;

// Stands still, then jumps 8 units along x once.
class JumpOnce : public Component {
public:
    void onFrame() override {
        if (++frames_ == kJumpFrame) transform().setPosition(transform().position() + Vector3(8, 0, 0));
    }

private:
    int frames_ = 0;
};
// Slides along x a little every frame.
class Slide : public Component {
public:
    void onFrame() override { transform().setPosition(transform().position() + Vector3(0.1f, 0, 0)); }
};

void registerShadowTestTypes(TypeRegistry& r) {
    r.add<JumpOnce>("ShadowTestJumpOnce");
    r.add<Slide>("ShadowTestSlide");
}
KB_REGISTER_TYPES(registerShadowTestTypes)

// Seen from straight above; the sun shines down at 45 degrees towards +z, so a cube's shadow on the floor lies
// as far along +z as the cube is high.
constexpr const char* kScene = R"({"objects": [
  {"id": "cam", "name": "Cam", "tag": "MainCamera", "position": [0, 30, 0], "rotation": [90, 0, 0], "components": [
     {"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
  {"id": "sun", "name": "Sun", "rotation": [45, 0, 0], "components": [
     {"type": "Light", "shadows": true, "shadowStrength": 0.8, "shadowDistance": 60}]},
  {"id": "floor", "name": "Floor", "scale": [6, 1, 6], "components": [
     {"type": "MeshFilter", "Mesh": {"asset": "primitives/plane"}},
     {"type": "MeshRenderer", "material": {"color": [1, 1, 1, 1]}}]},
  {"id": "jumper", "name": "Jumper", "position": [-8, 4, -8], "components": [
     {"type": "MeshFilter", "Mesh": {"asset": "primitives/cube"}},
     {"type": "MeshRenderer", "material": {"color": [1, 0, 0, 1], "lit": false}}, {"type": "ShadowTestJumpOnce"}]},
  {"id": "post", "name": "Post", "position": [8, 4, -8], "components": [
     {"type": "MeshFilter", "Mesh": {"asset": "primitives/cube"}},
     {"type": "MeshRenderer", "material": {"color": [0, 1, 0, 1], "lit": false}}]},
  {"id": "slider", "name": "Slider", "position": [-10, 4, 6], "components": [
     {"type": "MeshFilter", "Mesh": {"asset": "primitives/cube"}},
     {"type": "MeshRenderer", "material": {"color": [0, 0, 1, 1], "lit": false}}, {"type": "ShadowTestSlide"}]}
]})";

int brightness(const render::Image& img, const Camera& cam, const Vector3& world) {
    const Vector3 s = cam.worldToScreenPoint(world);
    const int x = static_cast<int>(s.x), y = img.height - 1 - static_cast<int>(s.y);
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return -1;
    const std::uint8_t* p =
        &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
    return p[0] + p[1] + p[2];
}

}  // namespace

TEST(ShadowMap, ShadowsFollowCastersThatMoveAfterStandingStill) {
    KB_WINDOW_TEST_NEEDS_A_DISPLAY();
    test::TempDir dir;
    test::TestWorld w;
    w.load(kScene);
    const engine::WindowOptions o = test::screenshotRun(kFrames, (dir / "shadows.png").string());
    ASSERT_EQ(test::ignoringDriverLeaks([&] { return engine::runWindowed(w.world(), o); }), 0);
    std::string err;
    auto img = render::readImage(o.screenshot, &err);
    ASSERT_TRUE(img.has_value()) << err;
    const Camera& cam = w.component<Camera>("Cam");

    // Shadows of the cube centres (4 up) fall 4 further along +z.
    const Vector3 jumperNow = w.object("Jumper").transform().position();
    const Vector3 sliderNow = w.object("Slider").transform().position();
    ASSERT_NEAR(jumperNow.x, 0.0f, 1e-4f);
    auto shadowOf = [](const Vector3& p) { return Vector3(p.x, 0, p.z + p.y); };
    const int open = brightness(*img, cam, {0, 0, 14});  // nothing casts here
    const int jumperShadow = brightness(*img, cam, shadowOf(jumperNow));
    const int jumperOld = brightness(*img, cam, shadowOf(jumperNow - Vector3(8, 0, 0)));
    const int postShadow = brightness(*img, cam, shadowOf(w.object("Post").transform().position()));
    const int sliderShadow = brightness(*img, cam, shadowOf(sliderNow));
    const int sliderOld = brightness(*img, cam, shadowOf(sliderNow - Vector3(3, 0, 0)));
    ASSERT_GT(open, 200);
    EXPECT_LT(jumperShadow, open * 3 / 4) << "no shadow under the cube that jumped";
    EXPECT_GT(jumperOld, open * 9 / 10) << "a shadow stayed where the cube stood";
    EXPECT_LT(postShadow, open * 3 / 4) << "no shadow under the cube that never moved";
    EXPECT_LT(sliderShadow, open * 3 / 4) << "no shadow under the sliding cube";
    EXPECT_GT(sliderOld, open * 9 / 10) << "the sliding cube's shadow lags behind";
}
