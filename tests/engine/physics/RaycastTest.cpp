// Ray casts: layers, triggers, the hit's data and the collider of a compound body.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Collider.h"
#include "platform/Physics.h"
#include "platform/RigidBody.h"
#include "tests/support/TestCar.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// Casts rays at simple shapes and compares the object, distance, point and normal that come back
// with values worked out by hand. The walls are 1 deep and centred on the given z, so a ray from
// the origin along +z meets the near face at z - 0.5. Most casts are made without stepping the
// world first, so they also rely on queries picking up objects as soon as code has placed them.
// The plane test at the end is pure geometry and needs no physics world.
class Raycast : public ::testing::Test {
protected:
    GameObject& wall(const std::string& name, float z, int layer, bool trigger = false) {
        GameObject& g = test::addStaticBox(w.world(), name, {0, 0, z}, {4, 4, 1});
        g.setLayer(layer);
        g.getComponent<BoxCollider>()->setTrigger(trigger);
        return g;
    }
    PhysicsWorld& physics() { return PhysicsWorld::of(w.world()); }
    test::TestWorld w;
};

TEST_F(Raycast, OnlyTheAskedLayersBlockTheRay) {
    wall("Near", 5, 8);
    wall("Far", 10, 9);
    struct Case {
        const char* name;
        LayerMask mask;
        const char* expected;  // null: no hit
        float distance;
    };
    const Case cases[] = {
        {"every layer", LayerMask::all(), "Near", 4.5f},  {"the far wall's layer", LayerMask::of({9}), "Far", 9.5f},
        {"both", LayerMask::of({8, 9}), "Near", 4.5f},    {"another layer", LayerMask::of({10}), nullptr, 0},
        {"the empty set", LayerMask::none(), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = physics().raycast({0, 0, 0}, {0, 0, 1}, 50.0f, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->gameObject->name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // The ray starts at z 0 and runs along +z, so the hit point's z equals the distance; the
        // normal points back at the start.
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
        EXPECT_EQ(hit->collider, hit->gameObject->getComponent<BoxCollider>());
        EXPECT_EQ(hit->rigidBody, nullptr);
    }
    // Beyond the length nothing is hit.
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, 4.0f).has_value());
}

TEST_F(Raycast, TriggersAreSkippedUnlessAskedFor) {
    wall("Finish", 5, 0, true);
    wall("Wall", 10, 0);
    // The trigger is the nearer of the two, so getting the wall behind it proves that the default
    // skips triggers rather than merely ranking them.
    EXPECT_EQ(physics().raycast({0, 0, 0}, {0, 0, 1}, 50.0f)->gameObject->name(), "Wall");
    EXPECT_EQ(
        physics().raycast({0, 0, 0}, {0, 0, 1}, 50.0f, LayerMask::all(), QueryTriggers::Collide)->gameObject->name(),
        "Finish");
}

TEST_F(Raycast, FindsTheChildColliderOfACompoundBodyByItsLayer) {
    GameObject& kart = w->createObject("Kart");
    kart.transform().setPosition({0, 0, 20});
    auto& rb = kart.addComponent<RigidBody>();
    rb.setUseGravity(false);
    GameObject& bumper = w->createObject("Bumper", &kart.transform());
    bumper.transform().setLocalPosition({0, 0, -2});
    bumper.addComponent<BoxCollider>().setSize({2, 1, 0.5f});
    bumper.setLayer(5);
    GameObject& cabin = w->createObject("Cabin", &kart.transform());
    cabin.addComponent<BoxCollider>().setSize({2, 2, 2});
    const auto first = physics().raycast({0, 0, 0}, {0, 0, 1}, 50.0f);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->gameObject, &bumper);
    // The bumper has no body of its own: the hit names the child that owns the collider but the
    // parent's body.
    EXPECT_EQ(first->rigidBody, &rb);
    // The bumper's centre is at 20 - 2 = 18 and its half depth is 0.25, which puts the near face
    // at 17.75.
    EXPECT_NEAR(first->distance, 17.75f, 1e-3f);
    LayerMask notBumper = LayerMask::all();
    notBumper.remove(5);
    const auto second = physics().raycast({0, 0, 0}, {0, 0, 1}, 50.0f, notBumper);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->gameObject, &cabin);
    // With the bumper's layer masked out the ray goes on to the cabin, centred at 20 with half
    // depth 1.
    EXPECT_NEAR(second->distance, 19.0f, 1e-3f);
}

TEST_F(Raycast, SeesObjectsWhereCodePutThemWithoutAStep) {
    GameObject& g = wall("Wall", 5, 0);
    g.transform().setPosition({0, 0, 30});
    EXPECT_NEAR(physics().raycast({0, 0, 0}, {0, 0, 1}, 50.0f)->distance, 29.5f, 1e-3f);
    g.setActive(false);
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, 50.0f).has_value());
}

TEST_F(Raycast, CollidersAnswerWhileASceneIsEdited) {
    w->setPlaying(false);
    w.load(R"({"objects": [{"id": "w", "name": "Wall", "position": [0, 0, 6],
                            "components": [{"type": "BoxCollider", "Size": [4, 4, 2]}]}]})");
    // Play is off, so this step is not a running game's, yet the loaded box must answer: centre 6
    // less half depth 1 gives 5.
    w.step();
    const auto hit = physics().raycast({0, 0, 0}, {0, 0, 1}, 50.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 5.0f, 1e-3f);
}

TEST_F(Raycast, LargeGroundBoxesAreHitExactly) {
    test::addStaticBox(w.world(), "Ground", {0, -0.5f, 0}, {400, 1, 4000});
    for (float x : {-150.0f, 0.0f, 170.0f})
        for (float z : {-1800.0f, 3.0f, 1900.0f}) {
            // The top of the ground is at y 0, so the ray has only 0.07 to spare; an error that
            // grew with distance from the box's centre would show as a miss or a wrong distance.
            const auto hit = physics().raycast({x, 0.57f, z}, {0, -1, 0}, 0.64f);
            ASSERT_TRUE(hit.has_value()) << x << ", " << z;
            EXPECT_NEAR(hit->distance, 0.57f, 1e-4f);
            EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f);
        }
}

TEST_F(Raycast, StartsInsideAndDegenerateRaysHitNothingOfThatBox) {
    wall("Around", 0, 0);
    wall("Behind", 10, 0);
    // The start lies within the first wall, which spans z -0.5 to 0.5, so that wall is passed
    // over.
    EXPECT_EQ(physics().raycast({0, 0, 0}, {0, 0, 1}, 50.0f)->gameObject->name(), "Behind");
    // From z -5 a proper ray would hit the first wall at 4.5, so the empty results below come from
    // the zero direction, zero length and NaN start alone.
    EXPECT_FALSE(physics().raycast({0, 0, -5}, {0, 0, 0}, 50.0f).has_value());
    EXPECT_FALSE(physics().raycast({0, 0, -5}, {0, 0, 1}, 0.0f).has_value());
    EXPECT_FALSE(physics().raycast({NAN, 0, -5}, {0, 0, 1}, 50.0f).has_value());
    // An endless ray is fine.
    EXPECT_EQ(physics().raycast({0, 0, -5}, {0, 0, 1}, INFINITY)->gameObject->name(), "Around");
}

TEST_F(Raycast, SpheresCapsulesAndScaledBoxes) {
    GameObject& ball = w->createObject("Ball");
    ball.transform().setPosition({0, 0, 10});
    ball.addComponent<SphereCollider>().setRadius(1.0f);
    GameObject& pole = w->createObject("Pole");
    pole.transform().setPosition({5, 0, 10});
    auto& cap = pole.addComponent<CapsuleCollider>();
    cap.setRadius(0.5f);
    cap.setHeight(4.0f);
    GameObject& slab = w->createObject("Slab");
    slab.transform().setPosition({-5, 0, 10});
    slab.transform().setLocalScale({1, 1, 4});
    slab.addComponent<BoxCollider>();
    EXPECT_NEAR(physics().raycast({0, 0, 0}, {0, 0, 1}, 50.0f)->distance, 9.0f, 1e-3f);
    // The height of 4 includes the round ends, so the straight part stops at y 1.5 and the tip at
    // 2. At 1.7 the surface is at about 9.54, which the wider tolerance admits.
    EXPECT_NEAR(physics().raycast({5, 1.7f, 0}, {0, 0, 1}, 50.0f)->distance, 9.5f,
                0.05f);                                                           // the capsule's cylinder
    EXPECT_FALSE(physics().raycast({5, 2.2f, 0}, {0, 0, 1}, 50.0f).has_value());  // above its end
    // The box keeps its default size of 1, so a z scale of 4 gives a half depth of 2 and a near
    // face at 8.
    EXPECT_NEAR(physics().raycast({-5, 0, 0}, {0, 0, 1}, 50.0f)->distance, 8.0f, 1e-3f);
}

TEST_F(Raycast, PlaneIntersectionForPointerRays) {
    const Plane ground(Vector3::up(), Vector3(0, 2, 0));
    // The ray drops 8 to the plane at y 2 while moving 8 along z. The result is the true length,
    // about 11.31, and not the multiple 8 of the direction as given.
    EXPECT_NEAR(*ground.raycast(Ray({0, 10, 0}, {0, -1, 1})), std::sqrt(2.0f) * 8.0f, 1e-4f);
    EXPECT_FALSE(ground.raycast(Ray({0, 10, 0}, {0, 1, 0})).has_value());
}

}  // namespace
