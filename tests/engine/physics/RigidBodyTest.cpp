// Rigid bodies: force modes, frames, frozen rotation, teleports, drag, kinematic bodies, sleeping and bad
// input.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Collider.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/RigidBody.h"
#include "platform/TypeRegistry.h"
#include "tests/support/TestCar.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// A component with a set of layers, as a camera's line of sight has.
class Sight : public Component {
public:
    LayerMask mask;
    static void describe(TypeBuilder<Sight>& t) { t.field("mask", &Sight::mask); }
};
// Scene files refer to the component by this name, and the mask tests below load it that way.
void registerSight(TypeRegistry& r) { r.add<Sight>("PhysicsTestSight"); }
KB_REGISTER_TYPES(registerSight)

class Bodies : public ::testing::Test {
protected:
    // The expected velocities are worked out for exactly one 0.02 s step per call of step();
    // another frame time would change them.
    void SetUp() override { w->setFixedFrameTime(0.02f); }  // one physics step per frame
    // Gravity and angular drag are switched off so that a velocity changes only through what the
    // test itself applies.
    RigidBody& floating(const std::string& name, float mass = 2.0f, Vector3 pos = {}) {
        GameObject& g = w->createObject(name);
        g.transform().setPosition(pos);
        g.addComponent<BoxCollider>();
        auto& rb = g.addComponent<RigidBody>();
        rb.setMass(mass);
        rb.setUseGravity(false);
        rb.setAngularDrag(0.0f);
        return rb;
    }
    test::TestWorld w;
};

TEST_F(Bodies, ForceModesChangeTheVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step of 0.02 s, for 10 along x on 2 kg
    };
    // Force gives 10 / 2 * 0.02 = 0.1, Acceleration drops the mass for 0.2, Impulse drops the time
    // for 5, and VelocityChange drops both for 10.
    for (const Case& c : {Case{ForceMode::Force, 0.1f}, Case{ForceMode::Acceleration, 0.2f},
                          Case{ForceMode::Impulse, 5.0f}, Case{ForceMode::VelocityChange, 10.0f}}) {
        SCOPED_TRACE(EnumNames<ForceMode>::names[static_cast<int>(c.mode)]);
        // A new world for each mode, so that no body from an earlier case can touch this one.
        test::TestWorld tw;
        tw->setFixedFrameTime(0.02f);
        GameObject& g = tw->createObject("b");
        g.addComponent<BoxCollider>();
        auto& rb = g.addComponent<RigidBody>();
        rb.setMass(2.0f);
        rb.setUseGravity(false);
        rb.addForce({10, 0, 0}, c.mode);
        tw.step();
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f);
        tw.step();  // continuous forces act for one step only
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f);
    }
}

TEST_F(Bodies, RelativeForcesAndTorquesUseTheBodyFrame) {
    RigidBody& rb = floating("b");
    // A yaw of 90 degrees takes local +z to world +x and local +x to world -z, which is why the
    // push shows up in x and the spin in negative z.
    rb.setRotation(Quaternion::angleAxis(90, Vector3::up()));  // its forward is world right
    EXPECT_NEAR(Quaternion::angle(rb.rotation(), Quaternion::angleAxis(90, Vector3::up())), 0.0f, 1e-3f);
    rb.addRelativeForce({0, 0, 4}, ForceMode::VelocityChange);
    rb.addRelativeTorque({1, 0, 0}, ForceMode::VelocityChange);  // about its right: world -z
    w.step();
    EXPECT_NEAR(rb.velocity().x, 4.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().z, 0.0f, 1e-4f);
    EXPECT_NEAR(rb.angularVelocity().z, -1.0f, 1e-4f);
    // Torque as acceleration ignores the inertia.
    RigidBody& other = floating("c", 50.0f, {5, 0, 0});
    other.addTorque({0, 3, 0}, ForceMode::Acceleration);
    w.step();
    // The mass of 50 plays no part: 3 * 0.02 = 0.06.
    EXPECT_NEAR(other.angularVelocity().y, 3.0f * 0.02f, 1e-4f);
}

TEST_F(Bodies, AForceAwayFromTheCentreSpinsTheBody) {
    RigidBody& rb = floating("b");
    // The impulse of 2 on 2 kg gives 1 along z, and the arm (1, 0, 0) crossed with (0, 0, 2) gives
    // a torque of -2 about y.
    rb.addForceAtPosition({0, 0, 2}, rb.worldCenterOfMass() + Vector3(1, 0, 0), ForceMode::Impulse);
    w.step();
    EXPECT_NEAR(rb.velocity().z, 1.0f, 1e-4f);
    EXPECT_LT(rb.angularVelocity().y, -0.1f);  // pushed forward on its right side, it turns left
    // The spin adds to the forward speed on the side that was pushed, so that point outruns the
    // centre.
    EXPECT_GT(Vector3::dot(rb.pointVelocity(rb.worldCenterOfMass() + Vector3(1, 0, 0)), {0, 0, 1}), rb.velocity().z);
}

TEST_F(Bodies, NonFiniteInputIsIgnoredWithALogLine) {
    RigidBody& rb = floating("Crate");
    // A valid velocity first, so that the rejected ones can be seen to leave it at 1 instead of
    // resetting it.
    rb.setVelocity({1, 0, 0});
    log::Capture capture;
    rb.addForce({NAN, 0, 0});
    rb.addRelativeTorque({0, INFINITY, 0}, ForceMode::Impulse);
    rb.setVelocity({0, NAN, 0});
    rb.setMass(-3.0f);
    w.step();
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
    EXPECT_TRUE(rb.angularVelocity().isFinite());
    EXPECT_FLOAT_EQ(rb.mass(), 2.0f);
    EXPECT_TRUE(capture.contains("\"Crate\": RigidBody ignored a non-finite force (nan, 0.000000, 0.000000)"));
    EXPECT_EQ(capture.count("\"Crate\": RigidBody ignored a non-finite force (nan, 0.000000, 0.000000)"), 1);
    // One line for each of the four rejected calls: force, torque, velocity and mass.
    EXPECT_EQ(capture.lines().size(), 4u);
}

TEST_F(Bodies, FrozenRotationResistsTorqueButNotCode) {
    RigidBody& rb = floating("b");
    rb.setFreezeRotation(true);
    EXPECT_TRUE(rb.freezeRotation());
    rb.addTorque({0, 50, 0}, ForceMode::Impulse);
    w.step();
    EXPECT_NEAR(rb.angularVelocity().magnitude(), 0.0f, 1e-6f);
    // Turned by code, as a kart's steering does, it keeps that turn and its velocity.
    rb.setVelocity({0, 0, 3});
    // Written to the transform and not to the body, so the step has to take the turn over without
    // the freeze undoing it and without bending the velocity.
    rb.transform().rotate({0, 30, 0});
    w.step();
    EXPECT_NEAR(rb.transform().eulerAngles().y, 30.0f, 1e-3f);
    EXPECT_NEAR(rb.velocity().z, 3.0f, 1e-4f);
    // The arguments are the x, y and z axes, so of the equal spins asked for below only the one
    // about y survives.
    rb.setFreezeRotation(true, false, true);  // only yaw free
    rb.addTorque({5, 5, 5}, ForceMode::VelocityChange);
    w.step();
    EXPECT_NEAR(rb.angularVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(rb.angularVelocity().y, 5.0f, 1e-4f);
}

TEST_F(Bodies, TeleportsKeepVelocityAndGravityPulls) {
    GameObject& g = w->createObject("b");
    g.addComponent<SphereCollider>();
    auto& rb = g.addComponent<RigidBody>();
    w.step();
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-4f);
    rb.setVelocity({2, 0, 0});
    // A jump of 100 m in one step must not be read as speed: the body keeps its 2 m/s and moves 2
    // * 0.02 = 0.04 further.
    rb.setPosition({100, 50, 0});
    w.step();
    EXPECT_NEAR(g.transform().position().x, 100.04f, 1e-3f);
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f);
    PhysicsWorld::of(w.world()).setGravity({0, 0, 0});
    // Clears the earlier motion, so any speed after the step could only come from gravity.
    rb.setVelocity({0, 0, 0});
    w.step();
    EXPECT_NEAR(rb.velocity().magnitude(), 0.0f, 1e-6f);
}

TEST_F(Bodies, DragSlowsBodiesDown) {
    RigidBody& rb = floating("b");
    rb.setDrag(1.0f);
    rb.setAngularDrag(2.0f);
    rb.setVelocity({10, 0, 0});
    rb.setAngularVelocity({0, 4, 0});
    for (int i = 0; i < 50; ++i) w.step();
    // Each step divides the speed by 1 + drag * 0.02, which leaves about 3.72 after 50 steps.
    // Plain exponential decay would leave 3.68, outside the tolerance, so the test pins down the
    // formula itself.
    EXPECT_NEAR(rb.velocity().x, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 1e-2f);
    EXPECT_NEAR(rb.angularVelocity().y, 4.0f * std::pow(1.0f / 1.04f, 50.0f), 1e-2f);
}

TEST_F(Bodies, KinematicBodiesFollowTheirTransformAndPushOthers) {
    test::addStaticBox(w.world(), "Ground", {0, -0.5f, 0}, {100, 1, 100});
    GameObject& pusher = test::addStaticBox(w.world(), "Pusher", {-3, 1, 0}, {1, 2, 3});
    pusher.addComponent<RigidBody>().setKinematic(true);
    GameObject& crate = test::addStaticBox(w.world(), "Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate.addComponent<RigidBody>();
    for (int i = 0; i < 100; ++i) {
        // Moves 0.05 per step and ends at -3 + 0.05 * 99 = 1.95. The faces meet when the pusher
        // reaches x -1, at i = 40, and from there it drives the crate along.
        pusher.transform().setPosition({-3.0f + 0.05f * static_cast<float>(i), 1, 0});  // 2.5 m/s
        w.step();
    }
    EXPECT_NEAR(pusher.transform().position().x, 1.95f, 1e-4f);
    EXPECT_NEAR(pusher.transform().position().y, 1.0f, 1e-5f);  // no gravity for it
    EXPECT_GT(crate.transform().position().x, 2.0f);            // pushed ahead of it
}

TEST_F(Bodies, BodiesSleepAtRestAndWakeWhenPushed) {
    test::addStaticBox(w.world(), "Ground", {0, -0.5f, 0}, {100, 1, 100});
    GameObject& crate = test::addStaticBox(w.world(), "Crate", {0, 0.51f, 0}, {1, 1, 1});
    auto& rb = crate.addComponent<RigidBody>();
    // Four seconds, enough to drop the last 0.01 m, settle and fall asleep.
    for (int i = 0; i < 200; ++i) w.step();
    EXPECT_TRUE(rb.isSleeping());
    rb.addForce({0, 0, 5}, ForceMode::VelocityChange);
    // Checked before the step: the push wakes the body at once and not when it is next simulated.
    EXPECT_FALSE(rb.isSleeping());
    w.step();
    EXPECT_GT(crate.transform().position().z, 0.05f);
}

TEST_F(Bodies, DisabledBodiesLeaveTheSimulationWithTheirColliders) {
    RigidBody& rb = floating("b");
    // The helper turned gravity off; with it on, staying at exactly zero shows that the disabled
    // body is not simulated at all.
    rb.setUseGravity(true);
    rb.setEnabled(false);
    for (int i = 0; i < 10; ++i) w.step();
    EXPECT_EQ(rb.transform().position(), Vector3::zero());
    // An enabled box would be hit at 9.5, so the miss shows that the collider went with the body.
    EXPECT_FALSE(PhysicsWorld::of(w.world()).raycast({0, 10, 0}, {0, -1, 0}, 20.0f).has_value());
    rb.setEnabled(true);
    w.step();
    EXPECT_LT(rb.transform().position().y, 0.0f);
    EXPECT_TRUE(PhysicsWorld::of(w.world()).raycast({0, 10, 0}, {0, -1, 0}, 20.0f).has_value());
}

TEST_F(Bodies, BodiesOnInactiveObjectsCanBeAskedAndDestroyed) {
    GameObject& parked = w->createObject("Parked");
    // Deactivated before the components are added, so they are never enabled, and the velocity has
    // to be held without a simulated body to ask.
    parked.setActive(false);
    auto& rb = parked.addComponent<RigidBody>();
    parked.addComponent<BoxCollider>();
    rb.setVelocity({1, 2, 3});  // never enabled, yet answers
    EXPECT_NEAR(rb.velocity().y, 2.0f, 1e-6f);
    w->destroyImmediate(parked);
    w.step(3);
    EXPECT_FALSE(PhysicsWorld::of(w.world()).raycast({0, 10, 0}, {0, -1, 0}, 20.0f).has_value());
}

TEST_F(Bodies, LayerMasksReadFromFilesAsListsOrBits) {
    w.load(R"({"objects": [
        {"id": "a", "name": "A", "components": [{"type": "PhysicsTestSight", "mask": [8, 9, 31]}]},
        {"id": "b", "name": "B", "components": [{"type": "PhysicsTestSight", "mask": 768}]}]})");
    EXPECT_EQ(w.component<Sight>("A").mask, LayerMask::of({8, 9, 31}));
    // As bits, 768 is 256 + 512, that is layers 8 and 9.
    EXPECT_EQ(w.component<Sight>("B").mask, LayerMask::of({8, 9}));
    // Layers run from 0 to 31. The four entries are a layer past the end, a fraction, a negative
    // number and a word; each must make the load fail with an error that names the field.
    for (const char* bad : {R"([8, 32])", R"([1.5])", R"(-1)", R"("all")"}) {
        SCOPED_TRACE(bad);
        test::TestWorld tw;
        try {
            tw.load(
                std::string(
                    R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "PhysicsTestSight", "mask": )") +
                bad + "}]}]}");
            ADD_FAILURE() << "accepted";
        } catch (const SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find("mask"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(LayerMask().add(32), std::out_of_range);
    // Asking about layer 32 just answers no, whereas adding it throws.
    EXPECT_FALSE(LayerMask::of({3}).contains(32));
}

}  // namespace
