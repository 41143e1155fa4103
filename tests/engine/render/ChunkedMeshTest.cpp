// A big mesh is drawn in chunks, and only those its view may reach: whatever part of it is in view is still
// drawn, from any camera, under any model transform. Read back from a real window (or skipped without one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Image.h"
#include "platform/GameObject.h"
#include "platform/MeshFilter.h"
#include "platform/render/Camera.h"
#include "tests/engine/window/DisplayForTests.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// A flat grid of 80 x 80 cells, 400 units across, facing up: 12800 triangles.
MeshPtr bigGrid() {
    constexpr int n = 80;
    constexpr float size = 400.0f;
    std::vector<Vector3> v;
    std::vector<int> t;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) v.push_back({-size / 2 + size * x / n, 0, -size / 2 + size * z / n});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const int i = z * (n + 1) + x;
            // Clockwise seen from above: the front face.
            t.insert(t.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
        }
    MeshPtr m = Mesh::create("grid");
    m->setVertices(v);
    m->setTriangles(t);
    m->recalculateBounds();
    return m;
}

constexpr const char* kScene = R"({"objects": [
  {"id": "cam", "name": "Cam", "tag": "MainCamera", "position": [0, 4, -150], "rotation": [8, 0, 0], "components": [
     {"type": "Camera", "farClipPlane": 1000, "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
  {"id": "ground", "name": "Ground", "components": [
     {"type": "MeshFilter"}, {"type": "MeshRenderer", "material": {"color": [0, 1, 0, 1], "lit": false}}]}
]})";

}  // namespace

TEST(ChunkedMesh, EveryPartInViewIsDrawn) {
    KB_WINDOW_TEST_NEEDS_A_DISPLAY();
    struct Case {
        Vector3 cameraEuler;     // where the camera looks
        Vector3 groundPosition;  // and the ground's transform
        float groundYaw;
    };
    const Case cases[] = {
        {{8, 0, 0}, {0, 0, 0}, 0},      // along the grid
        {{8, 63, 0}, {0, 0, 0}, 0},     // across it, towards one side
        {{25, -140, 0}, {0, 0, 0}, 0},  // back over the near edge
        {{8, 20, 0}, {30, -1, 80}, 37},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::TestWorld w;
        w.load(kScene);
        w.object("Ground").getComponent<MeshFilter>()->setSharedMesh(bigGrid());
        w.object("Ground").transform().setPosition(c.groundPosition);
        w.object("Ground").transform().setEulerAngles({0, c.groundYaw, 0});
        w.object("Cam").transform().setEulerAngles(c.cameraEuler);
        const engine::WindowOptions o = test::screenshotRun(2, (dir / "grid.png").string());
        ASSERT_EQ(test::ignoringDriverLeaks([&] { return engine::runWindowed(w.world(), o); }), 0);
        std::string err;
        auto img = render::readImage(o.screenshot, &err);
        ASSERT_TRUE(img.has_value()) << err;
        const Camera& cam = w.component<Camera>("Cam");
        const Matrix4x4 model = w.object("Ground").transform().localToWorldMatrix();
        int checked = 0, missing = 0;
        // Points of the grid whose surroundings (a 6-unit square) cover the pixel under them by a pixel or more.
        for (float gz = -195; gz <= 195; gz += 6.5f)
            for (float gx = -195; gx <= 195; gx += 6.5f) {
                auto screen = [&](float x, float z) { return cam.worldToScreenPoint(model.multiplyPoint({x, 0, z})); };
                const Vector3 s = screen(gx, gz);
                if (s.z < 1.0f || s.x < 2 || s.y < 2 || s.x > img->width - 3 || s.y > img->height - 3) continue;
                const Vector3 q[4] = {screen(gx - 3, gz - 3), screen(gx + 3, gz - 3), screen(gx + 3, gz + 3),
                                      screen(gx - 3, gz + 3)};
                float margin = 1e9f;
                for (int k = 0; k < 4; ++k) {
                    const Vector3 &e0 = q[k], &e1 = q[(k + 1) % 4];
                    const float ex = e1.x - e0.x, ey = e1.y - e0.y, len = std::hypot(ex, ey);
                    if (len > 0) margin = std::min(margin, std::fabs(ex * (s.y - e0.y) - ey * (s.x - e0.x)) / len);
                }
                if (margin < 1.5f) continue;
                const int x = static_cast<int>(s.x), y = img->height - 1 - static_cast<int>(s.y);
                const std::uint8_t* p =
                    &img->rgba[(static_cast<size_t>(y) * static_cast<size_t>(img->width) + static_cast<size_t>(x)) * 4];
                ++checked;
                if (!(p[1] > 200 && p[0] < 40 && p[2] < 40)) ++missing;
            }
        EXPECT_GT(checked, 50) << "camera " << c.cameraEuler.y;
        EXPECT_EQ(missing, 0) << "of " << checked << ", camera " << c.cameraEuler.y;
    }
}
