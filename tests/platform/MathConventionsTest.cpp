/*
 * Pins the conventions that code using the math types relies on: forward is +z, right is +x,
 * angles are in degrees, and a positive turn about up takes forward to right. Rotations are mostly
 * checked by turning a known axis and comparing the resulting vector, so a flipped sign or swapped
 * order shows as a wrong direction. Degenerate input, clamping and angle wrap-around are pinned
 * alongside.
 */
#include <gtest/gtest.h>

#include "platform/Math.h"

using namespace kb;

namespace {
// The tolerance is absolute and per component, so callers working in degrees or with larger
// coordinates pass a wider one.
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(MathConventions, AngleAxisAboutUpTurnsForwardIntoRight) {
    expectNear(Quaternion::angleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
    expectNear(Quaternion::angleAxis(-90, Vector3::up()) * Vector3::forward(), Vector3::left());
    // A positive pitch therefore points the nose down.
    expectNear(Quaternion::angleAxis(90, Vector3::right()) * Vector3::forward(), Vector3::down());
}

TEST(MathConventions, ProductAppliesRightOperandFirst) {
    const Quaternion yaw = Quaternion::angleAxis(90, Vector3::up());
    const Quaternion pitch = Quaternion::angleAxis(90, Vector3::right());
    // pitch first: forward -> down; then yaw leaves down alone.
    expectNear((yaw * pitch) * Vector3::forward(), Vector3::down());
    // yaw first: forward -> right; then pitch leaves right alone.
    expectNear((pitch * yaw) * Vector3::forward(), Vector3::right());
}

TEST(MathConventions, LookRotationTurnsForwardAndKeepsUpClose) {
    const Vector3 dir = Vector3(1, 0, 1).normalized();
    const Quaternion q = Quaternion::lookRotation(dir, Vector3::up());
    expectNear(q * Vector3::forward(), dir);
    expectNear(q * Vector3::up(), Vector3::up());
    // This up hint is already perpendicular to forward, so the result must roll to meet it
    // exactly, apart from its length.
    const Quaternion tilted = Quaternion::lookRotation(Vector3::forward(), Vector3(1, 1, 0));
    expectNear(tilted * Vector3::up(), Vector3(1, 1, 0).normalized());
    // Degenerate inputs stay finite.
    expectNear(Quaternion::lookRotation(Vector3::zero()) * Vector3::forward(), Vector3::forward());
    // With the direction parallel to the up hint the roll is undefined, so only forward is
    // checked.
    expectNear(Quaternion::lookRotation(Vector3::up(), Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(MathConventions, EulerAppliesRollThenPitchThenYaw) {
    const Quaternion e = Quaternion::euler(30, 40, 50);
    const Quaternion manual = Quaternion::angleAxis(40, Vector3::up()) * Quaternion::angleAxis(30, Vector3::right()) *
                              Quaternion::angleAxis(50, Vector3::forward());
    // q and -q are the same rotation, so a dot product of -1 is as good as 1.
    EXPECT_NEAR(std::fabs(Quaternion::dot(e, manual)), 1.0f, 1e-6f);
    const Vector3 back = e.eulerAngles();
    expectNear(back, Vector3(30, 40, 50), 1e-3f);
    // Angles read back from 0 up to 360, so -90 returns as 270.
    expectNear(Quaternion::euler(0, -90, 0).eulerAngles(), Vector3(0, 270, 0), 1e-3f);
}

TEST(MathConventions, LerpClampsT) {
    EXPECT_EQ(math::lerp(0, 10, 1.5f), 10.0f);
    EXPECT_EQ(math::lerp(0, 10, -1.0f), 0.0f);
    EXPECT_EQ(Vector3::lerp({0, 0, 0}, {10, 0, 0}, 2.0f), Vector3(10, 0, 0));
    EXPECT_EQ(Color::lerp(Color::red(), Color::blue(), 0.5f), Color(0.5f, 0, 0.5f, 1));
}

TEST(MathConventions, DeltaAngleIsShortestSignedDifference) {
    struct Case {
        float from, to, expected;
    };
    // 350 to 10 differs by -340, which wraps to 20; a half turn comes out as +180 from either
    // side.
    for (const Case& c : {Case{0, 90, 90}, Case{0, 270, -90}, Case{350, 10, 20}, Case{10, 350, -20}, Case{0, 180, 180},
                          Case{0, -180, 180}, Case{720, 0, 0}}) {
        EXPECT_NEAR(math::deltaAngle(c.from, c.to), c.expected, 1e-4f) << c.from << " -> " << c.to;
    }
}

TEST(MathConventions, SmoothDampAngleConvergesTheShortWayWithoutOvershoot) {
    // The velocity is carried from call to call, so it has to live outside the loop.
    float angle = 350, velocity = 0;
    float previous = angle;
    for (int i = 0; i < 300; ++i) {
        angle = math::smoothDampAngle(angle, 10, velocity, 0.3f, 1.0f / 60.0f);
        EXPECT_GE(angle, previous - 1e-4f);  // moves up through 360, never back
        previous = angle;
    }
    // The angle settles near 370 rather than 10, so it is compared as a wrapped difference.
    EXPECT_NEAR(math::deltaAngle(angle, 10), 0.0f, 0.01f);
}

TEST(MathConventions, SlerpAndProjection) {
    const Quaternion a = Quaternion::identity(), b = Quaternion::angleAxis(90, Vector3::up());
    expectNear(Quaternion::slerp(a, b, 0.5f) * Vector3::forward(), Vector3(1, 0, 1).normalized());
    expectNear(Quaternion::slerp(a, b, 3.0f) * Vector3::forward(), Vector3::right());
    expectNear(Quaternion::lerp(a, b, 0.5f) * Vector3::forward(), Vector3(1, 0, 1).normalized());
    // Length is interpolated along with direction: halfway between 1 and 3 is 2.
    expectNear(Vector3::slerp(Vector3::forward(), Vector3::right() * 3.0f, 0.5f), Vector3(1, 0, 1).normalized() * 2.0f);
    expectNear(Vector3::project({3, 4, 5}, {0, 2, 0}), {0, 4, 0});
    expectNear(Vector3::project({3, 4, 5}, Vector3::zero()), Vector3::zero());
    // A vector this short normalizes to exactly zero, not to a unit vector.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
}

TEST(MathConventions, TrsInverseRoundTrips) {
    // Unequal scales on the axes mean that undoing the rotation and translation alone would not
    // bring the point back.
    const Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, Quaternion::euler(10, 20, 30), {2, 3, 4});
    const Vector3 p{5, -6, 7};
    expectNear(m.inverse().multiplyPoint(m.multiplyPoint(p)), p, 1e-4f);
    expectNear(Matrix4x4::trs({0, 0, 0}, Quaternion::angleAxis(90, Vector3::up()), {1, 1, 1}).multiplyPoint({0, 0, 1}),
               {1, 0, 0});
}
