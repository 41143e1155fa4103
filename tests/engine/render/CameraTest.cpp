/*
 * Holds the Camera's mapping between world and screen to a projection worked out by hand, and to
 * its own inverse. The cases in kCameras and points in kPoints run through one fixture, whose
 * make() sets the world's screen size and builds a camera from a case. Tests that loop over the
 * cases destroy each camera before building the next. The remaining tests cover a pointer ray
 * meeting the ground, extreme settings that must still give finite numbers, and the choice of main
 * camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/Camera.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

struct CameraCase {
    const char* name;
    Vector3 position;
    Vector3 euler;
    float fov;
    Vector2 screen;
};

const CameraCase kCameras[] = {
    {"origin", {0, 0, 0}, {0, 0, 0}, 60, {1280, 720}},
    {"chase", {3, -2, -10}, {20, 35, 0}, 75, {1280, 720}},
    {"rolled", {-5, 8, 4}, {-10, 200, 30}, 40, {800, 600}},
    {"portrait", {0, 1, 0}, {89, 0, 0}, 90, {720, 1280}},
};

// Not every camera has every point in front of it: from "rolled", {0, 0, 10} lies behind the view,
// so the loops skip by depth.
const Vector3 kPoints[] = {{0, 0, 10}, {3, -2, 7}, {-40, 12, 90}, {0.5f, 0.25f, 1.5f}, {20, -30, 5}};

// The projection the GL renderer feeds its vertex shader, written out here from first principles:
// view = inverse(camera rotation and position), clip = perspective * view, then the viewport transform.
Vector3 glScreenPoint(const CameraCase& c, const Vector3& p) {
    const Quaternion r = Quaternion::euler(c.euler);
    // Undoing the camera's position and then its rotation leaves rel in camera space, where rel.z
    // is the depth along the view direction.
    const Vector3 rel = Quaternion::inverse(r) * (p - c.position);
    // The field of view is vertical: 90 degrees gives f = 1, 60 gives about 1.73. Only x is
    // divided by the aspect.
    const float f = 1.0f / std::tan(c.fov * math::Deg2Rad * 0.5f);
    const float aspect = c.screen.x / c.screen.y;
    const float ndcX = rel.x * f / aspect / rel.z, ndcY = rel.y * f / rel.z;
    // Maps -1..1 to 0..screen size, so 0 lands on 640 for a width of 1280. The third value stays
    // the view depth, which callers must test before using x and y.
    return {(ndcX + 1) * 0.5f * c.screen.x, (ndcY + 1) * 0.5f * c.screen.y, rel.z};
}

class CameraFixture : public ::testing::Test {
protected:
    // The screen size belongs to the world, not to the camera, so a later call changes it for
    // earlier cameras too. The returned reference is good only until its game object is destroyed.
    Camera& make(const CameraCase& c) {
        w->input().setScreenSize(c.screen);
        GameObject& g = w->createObject(c.name);
        g.transform().setPosition(c.position);
        g.transform().setRotation(Quaternion::euler(c.euler));
        Camera& cam = g.addComponent<Camera>();
        cam.fieldOfView = c.fov;
        return cam;
    }
    // GoogleTest builds a new fixture for each test, so each one starts with its own world.
    test::TestWorld w;
};

// Takes away the part of v along the ray and measures what is left. This needs a unit direction:
// with length 2 the part removed would be four times too large. Points behind the origin are
// measured to the extended line.
float distanceToRay(const Ray& ray, const Vector3& p) {
    const Vector3 v = p - ray.origin;
    return (v - ray.direction * Vector3::dot(v, ray.direction)).magnitude();
}

}  // namespace

TEST_F(CameraFixture, WorldToScreenMatchesTheGlProjection) {
    for (const CameraCase& c : kCameras) {
        Camera& cam = make(c);
        for (const Vector3& p : kPoints) {
            const Vector3 expected = glScreenPoint(c, p);
            if (expected.z <= cam.nearClipPlane) continue;
            const Vector3 got = cam.worldToScreenPoint(p);
            // The tolerance grows with the coordinates because float error does: at pixel (640,
            // 360) it is 1 pixel, and it never falls below 0.001.
            const float tol = 1e-3f * std::max(1.0f, std::fabs(expected.x) + std::fabs(expected.y));
            EXPECT_NEAR(got.x, expected.x, tol) << c.name;
            EXPECT_NEAR(got.y, expected.y, tol) << c.name;
            EXPECT_NEAR(got.z, expected.z, 1e-3f) << c.name;
            // The matrices the renderer uploads give the same pixel.
            const Vector4 clip = cam.projectionMatrix() * Vector4(cam.worldToCameraMatrix().multiplyPoint(p), 1.0f);
            EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * c.screen.x, expected.x, tol) << c.name;
            EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * c.screen.y, expected.y, tol) << c.name;
            // Depth inside the near..far clip range.
            EXPECT_GT(clip.z / clip.w, -1.0f);
            // This bound relies on the camera's far plane lying beyond all the points tested; the
            // near side is covered by the skip above.
            EXPECT_LT(clip.z / clip.w, 1.0f);
        }
        w->destroyImmediate(cam.gameObject());
    }
}

TEST_F(CameraFixture, FrustumEdgesLandOnScreenEdges) {
    Camera& cam = make(kCameras[0]);
    const float h = std::tan(30.0f * math::Deg2Rad) * 10.0f;  // half height at distance 10 for 60 degrees
    // h is about 5.77, so wHalf is about 10.26: the width follows from the vertical field of view
    // and the aspect.
    const float wHalf = h * 1280.0f / 720.0f;
    const Vector3 centre = cam.worldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 640, 1e-3);
    EXPECT_NEAR(centre.y, 360, 1e-3);
    EXPECT_NEAR(centre.z, 10, 1e-5);
    const Vector3 topRight = cam.worldToScreenPoint({wHalf, h, 10});
    EXPECT_NEAR(topRight.x, 1280, 1e-2);
    EXPECT_NEAR(topRight.y, 720, 1e-2);  // origin bottom-left: up on screen is +y
    // A negative depth is what tells a caller that the point is behind the camera; x and y are not
    // checked here.
    const Vector3 behind = cam.worldToScreenPoint({0, 0, -5});
    EXPECT_LT(behind.z, 0);
}

TEST_F(CameraFixture, ScreenToRayAndBackAgree) {
    for (const CameraCase& c : kCameras) {
        Camera& cam = make(c);
        const Vector2 pixels[] = {{0, 0}, {c.screen.x * 0.5f, c.screen.y * 0.5f}, {c.screen.x, c.screen.y}, {123, 45}};
        for (const Vector2 s : pixels) {
            const Ray ray = cam.screenPointToRay(s);
            EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
            // The ray starts on the near plane.
            EXPECT_NEAR(cam.worldToCameraMatrix().multiplyPoint(ray.origin).z, cam.nearClipPlane, 1e-4f) << c.name;
            // The direction has unit length, so t is a distance in world units; t = 0 projects the
            // near plane point itself.
            for (float t : {0.0f, 1.0f, 25.0f, 300.0f}) {
                const Vector3 back = cam.worldToScreenPoint(ray.getPoint(t));
                EXPECT_NEAR(back.x, s.x, 0.02f) << c.name << " t=" << t;
                EXPECT_NEAR(back.y, s.y, 0.02f) << c.name << " t=" << t;
            }
            const Vector3 far = cam.screenToWorldPoint({s.x, s.y, 50.0f});
            // Compared by distance to the ray and not with getPoint(50), because away from the
            // screen centre a depth of 50 is a longer way along the slanted ray.
            EXPECT_LT(distanceToRay(ray, far), 1e-3f * 50.0f) << c.name;
        }
        for (const Vector3& p : kPoints) {
            const Vector3 sp = cam.worldToScreenPoint(p);
            if (sp.z <= cam.nearClipPlane) continue;
            EXPECT_LT(distanceToRay(cam.screenPointToRay({sp.x, sp.y}), p), 1e-4f * (1.0f + sp.z)) << c.name;
        }
        w->destroyImmediate(cam.gameObject());
    }
}

TEST_F(CameraFixture, PointerRayHitsTheGroundWhereTheCameraSeesIt) {
    // What a pointer-driven object does: ray through the pointer onto the plane y = 0.
    Camera& cam = make(kCameras[1]);
    const Vector3 target{2, 0, 5};
    const Vector3 s = cam.worldToScreenPoint(target);
    const Ray ray = cam.screenPointToRay({s.x, s.y});
    // This camera sits at y = -2, below the plane, so the ray meets it from underneath: raycast
    // must report hits on either side.
    const auto hit = Plane(Vector3::up(), Vector3::zero()).raycast(ray);
    ASSERT_TRUE(hit.has_value());
    const Vector3 p = ray.getPoint(*hit);
    EXPECT_NEAR(p.x, target.x, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_NEAR(p.z, target.z, 1e-3);
}

TEST_F(CameraFixture, OutOfRangeSettingsStayFinite) {
    Camera& cam = make(kCameras[0]);
    cam.fieldOfView = 179.0f;  // the culling trick sets this
    EXPECT_TRUE(std::isfinite(cam.worldToScreenPoint({1, 1, 10}).x));
    // Taken literally, a zero angle makes 1 / tan(0) infinite, and the far plane lies behind the
    // near one. The camera has to replace such values for the results to stay finite.
    cam.fieldOfView = 0.0f;
    cam.nearClipPlane = -1.0f;
    cam.farClipPlane = -5.0f;
    const Vector3 s = cam.worldToScreenPoint({0.001f, 0, 10});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    const Ray r = cam.screenPointToRay({640, 360});
    EXPECT_TRUE(std::isfinite(r.direction.x) && std::isfinite(r.origin.z));
    // A plain width / height would be 0 / 0 here, which is NaN.
    w->input().setScreenSize({0, 0});
    EXPECT_TRUE(std::isfinite(cam.aspect()));
}

TEST_F(CameraFixture, MainCameraIsTheFirstTaggedOrElseTheFirstEnabled) {
    EXPECT_EQ(Camera::main(w.world()), nullptr);
    GameObject& a = w->createObject("a");
    Camera& ca = a.addComponent<Camera>();
    GameObject& b = w->createObject("b");
    Camera& cb = b.addComponent<Camera>();
    EXPECT_EQ(Camera::main(w.world()), &ca);
    // The tag outranks creation order: b was created second but now wins.
    b.setTag("MainCamera");
    EXPECT_EQ(Camera::main(w.world()), &cb);
    cb.setEnabled(false);
    EXPECT_EQ(Camera::main(w.world()), &ca);
    // Enabled again so that the inactive game object is the only reason left for passing over cb.
    cb.setEnabled(true);
    b.setActive(false);
    EXPECT_EQ(Camera::main(w.world()), &ca);
    a.setActive(false);
    EXPECT_EQ(Camera::main(w.world()), nullptr);
}
