// Contact and trigger events: who hears them, with which object and tag, how often, and what a destroyed
// object is told.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Collider.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Physics2D.h"
#include "platform/RigidBody.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// Collects every contact and trigger event that the listeners receive in one shared list, which
// the tests then read back by the name of the object that heard it. The fixture empties the list
// before each test, and its helper builds a box with a collider, a listener and, if asked, a body.
// Boxes without a body stay where they are, and the world's steps do the rest: objects fall or
// slide into each other and the callbacks add their records. Names and tags are kept as strings,
// so a record can still be read after its objects are destroyed.
struct Heard {
    std::string self, kind, other, tag;
    Vector3 normal, relativeVelocity;
};
// Shared by all listeners in whichever world they live, so a test that builds several worlds has
// to clear it between them.
std::vector<Heard> heard;

// Records every event it gets; can destroy an object when it hears of a contact.
class Listener : public Component {
public:
    std::string destroyOnContact;  // "self", "other" or ""
    // The record is written before anything is destroyed, while both objects can still be asked
    // for their names.
    void onContact(const Contact& c) override {
        heard.push_back({gameObject().name(), "contact", c.other->name(), c.otherTag, c.normal, c.relativeVelocity});
        if (destroyOnContact == "self") world().destroyImmediate(gameObject());
        if (destroyOnContact == "other") world().destroyImmediate(*c.other);
    }
    void onTriggerEntered(const TriggerContact& c) override {
        heard.push_back({gameObject().name(), "trigger", c.other->name(), c.otherTag, {}, {}});
    }
    void onTriggerEntered2D(const TriggerContact2D& c) override {
        heard.push_back({gameObject().name(), "trigger2D", c.other->name(), c.otherTag, {}, {}});
    }
};

class Events : public ::testing::Test {
protected:
    void SetUp() override { heard.clear(); }

    // The order of creation matters to some tests, since of two touching objects the one whose
    // collider was enabled first hears first.
    GameObject& box(const std::string& name, Vector3 pos, Vector3 size, bool body, std::string tag = "Untagged") {
        GameObject& g = w->createObject(name);
        g.setTag(tag);
        g.transform().setPosition(pos);
        g.addComponent<BoxCollider>().setSize(size);
        if (body) g.addComponent<RigidBody>();
        g.addComponent<Listener>();
        return g;
    }
    // Returns copies in the order they were heard. An empty result is a valid answer, so callers
    // check the size before they index into it.
    std::vector<Heard> of(const std::string& self) const {
        std::vector<Heard> out;
        for (const auto& h : heard)
            if (h.self == self) out.push_back(h);
        return out;
    }
    test::TestWorld w;
};

TEST_F(Events, ContactBeginsOnceOnBothSidesWithTheOtherObjectAndTag) {
    box("Ground", {0, 0, 0}, {20, 1, 20}, false, "Road");
    box("Crate", {0, 1.6f, 0}, {1, 1, 1}, true, "Vehicle");
    // The crate falls 0.6 m, from a bottom at 1.1 to the ground's top at 0.5, and then lies there.
    // One event per side after three seconds shows that a lasting touch is not reported again.
    w.advance(3.0);  // falls, lands, rests for a long time
    const auto ground = of("Ground"), crate = of("Crate");
    ASSERT_EQ(ground.size(), 1u);
    ASSERT_EQ(crate.size(), 1u);
    EXPECT_EQ(ground[0].other, "Crate");
    EXPECT_EQ(ground[0].tag, "Vehicle");
    EXPECT_EQ(crate[0].other, "Ground");
    EXPECT_EQ(crate[0].tag, "Road");
    // The crate is pushed up, the ground down; the crate hit it moving downwards.
    EXPECT_GT(crate[0].normal.y, 0.9f);
    EXPECT_LT(ground[0].normal.y, -0.9f);
    // The velocity is that of the listener relative to the other object: the crate comes down at
    // roughly 3.4 m/s, so its own record is negative in y.
    EXPECT_LT(crate[0].relativeVelocity.y, -1.0f);
    // Half the ground's thickness plus half the crate: 0.5 + 0.5.
    EXPECT_NEAR(w.object("Crate").transform().position().y, 1.0f, 0.02f);
}

TEST_F(Events, ASecondTouchAfterSeparatingIsANewContact) {
    box("Ground", {0, 0, 0}, {20, 1, 20}, false);
    GameObject& crate = box("Crate", {0, 1.5f, 0}, {1, 1, 1}, true);
    w.advance(1.0);
    // Up to 6 * 6 / (2 * 9.81) = 1.8 m and down again in about 1.2 s, so the second landing falls
    // well within the next two seconds.
    crate.getComponent<RigidBody>()->setVelocity({0, 6, 0});  // a hop: about 1.8 m up and back
    w.advance(2.0);
    EXPECT_EQ(of("Crate").size(), 2u);
}

TEST_F(Events, TouchingWithoutTheTagStillReportsTheRealTag) {
    box("Finish", {0, 0, 0}, {20, 1, 20}, false, "Finish");
    box("Kart", {0, 1.6f, 0}, {1, 1, 1}, true);  // untagged
    w.advance(1.0);
    ASSERT_EQ(of("Finish").size(), 1u);
    EXPECT_EQ(of("Finish")[0].tag, "Untagged");
}

TEST_F(Events, StaticAndSleepingPairsRaiseNothing) {
    box("A", {0, 0, 0}, {2, 2, 2}, false);
    box("B", {0.5f, 0.5f, 0}, {2, 2, 2}, false);  // overlapping statics
    // Neither box has a body, so even a deep overlap is no event.
    w.advance(0.5);
    EXPECT_TRUE(heard.empty());
}

TEST_F(Events, ObjectsDestroyedDuringContactDeliveryHearNothingMore) {
    struct Case {
        const char* destroyer;
        const char* mode;
        size_t groundEvents, crateEvents;
    };
    // The ground hears first (its collider was enabled first); whoever is destroyed hears nothing after that.
    for (const Case& c : {Case{"Ground", "self", 1, 0}, Case{"Ground", "other", 1, 0}, Case{"Crate", "other", 1, 1}}) {
        SCOPED_TRACE(std::string(c.destroyer) + " destroys " + c.mode);
        // SetUp runs once for the test, not once for each case, so the records of the previous
        // case have to be removed here.
        heard.clear();
        test::TestWorld tw;
        // Does the work of the fixture's helper, but in this case's own world.
        auto make = [&](const std::string& name, Vector3 pos, Vector3 size, bool body) -> GameObject& {
            GameObject& g = tw->createObject(name);
            g.transform().setPosition(pos);
            g.addComponent<BoxCollider>().setSize(size);
            if (body) g.addComponent<RigidBody>();
            g.addComponent<Listener>();
            return g;
        };
        // Made before the crate so that its collider is enabled first. The expected counts depend
        // on this: when the ground destroys, the crate has heard nothing yet; when the crate
        // destroys the ground, both have already heard once.
        GameObject& ground = make("Ground", {0, 0, 0}, {20, 1, 20}, false);
        GameObject& crate = make("Crate", {0, 1.5f, 0}, {1, 1, 1}, true);
        (std::string(c.destroyer) == "Ground" ? ground : crate).getComponent<Listener>()->destroyOnContact = c.mode;
        tw.advance(2.0);
        size_t g = 0, k = 0;
        // The choice yields the counter itself, not a copy, so the increment reaches g or k.
        for (const auto& h : heard) (h.self == "Ground" ? g : k)++;
        EXPECT_EQ(g, c.groundEvents);
        EXPECT_EQ(k, c.crateEvents);
    }
}

TEST_F(Events, ABodyDestroyedWhileTouchingLeavesNoPairBehind) {
    box("Ground", {0, 0, 0}, {20, 1, 20}, false);
    GameObject& crate = box("Crate", {0, 1.5f, 0}, {1, 1, 1}, true);
    w.advance(1.0);
    ASSERT_EQ(of("Ground").size(), 1u);
    // Takes effect at the end of the frame; after the steps below the crate reference must not be
    // used any more.
    w->destroy(crate);  // at the end of this frame
    w.advance(0.5);
    box("Crate", {0, 1.5f, 0}, {1, 1, 1}, true);  // a new body in the same place touches anew
    w.advance(1.0);
    // One touch by each crate. Had the old pair been kept, the new crate in the same place could
    // pass for one that was touching all along, and its landing would go unreported.
    EXPECT_EQ(of("Ground").size(), 2u);
}

TEST_F(Events, TriggersTellBothSidesAndIgnoreStaticColliders) {
    box("Ground", {0, 0, 0}, {40, 1, 40}, false);
    GameObject& finish = box("Finish", {0, 1.5f, 0}, {4, 2, 4}, false);
    finish.getComponent<BoxCollider>()->setTrigger(true);
    GameObject& car = box("Car", {-6, 1.0f, 0}, {1, 1, 1}, true, "Vehicle");
    // Without friction the car keeps its speed along the ground. At 6 m/s it meets the trigger's
    // edge at x = -2 after 3.5 m, about 0.6 s, so 1.5 s is ample.
    car.getComponent<BoxCollider>()->setFriction(0.0f);  // slides
    w.advance(0.5);
    // The trigger starts right on top of the ground, at y = 0.5, so the two touch from the first
    // step.
    EXPECT_TRUE(of("Finish").empty());  // the static ground under it is never sensed
    car.getComponent<RigidBody>()->setVelocity({6, 0, 0});
    w.advance(1.5);
    const auto f = of("Finish"), c = of("Car");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].kind, "trigger");
    EXPECT_EQ(f[0].other, "Car");
    EXPECT_EQ(f[0].tag, "Vehicle");
    // The car hears of the trigger and, once, of the ground.
    int triggers = 0, contacts = 0;
    // The car's events are counted by kind, because it has heard of the ground as well as of the
    // trigger.
    for (const auto& h : c) (h.kind == "trigger" ? triggers : contacts)++;
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(contacts, 1);
    EXPECT_GT(car.transform().position().x, -4.0f);  // passed through without being stopped
}

TEST_F(Events, LayersThatDoNotCollidePassThroughSilently) {
    auto& physics = PhysicsWorld::of(w.world());
    physics.setLayersCollide(3, 4, false);
    // Set as 3 and 4 but asked as 4 and 3: the setting holds for the pair in either order.
    EXPECT_FALSE(physics.layersCollide(4, 3));
    GameObject& ground = box("Ground", {0, 0, 0}, {20, 1, 20}, false);
    ground.setLayer(3);
    GameObject& ghost = box("Ghost", {0, 1.5f, 0}, {1, 1, 1}, true);
    ghost.setLayer(4);
    w.advance(1.0);
    EXPECT_TRUE(heard.empty());
    // Resting on the ground would leave the box at y = 1, so a height below 0 means it fell
    // through.
    EXPECT_LT(ghost.transform().position().y, 0.0f);
    // Layers run from 0 to 31, so 32 is the first that has to be refused.
    EXPECT_THROW(physics.setLayersCollide(0, 32, true), std::out_of_range);
}

TEST_F(Events, TwoDimensionalTriggerEntryOnBothSides) {
    auto& physics = PhysicsWorld::of(w.world());
    // Without gravity nothing moves on its own, so any entry comes from the moves made below.
    physics.setGravity2D({0, 0});
    GameObject& pickup = w->createObject("Pickup");
    pickup.transform().setPosition({100, 50, 0});
    pickup.addComponent<BoxCollider2D>().setSize({20, 20});
    pickup.getComponent<BoxCollider2D>()->setTrigger(true);
    pickup.addComponent<Listener>();
    GameObject& finger = w->createObject("Finger");
    finger.setTag("Player");
    finger.transform().setPosition({40, 50, 0});
    finger.addComponent<CircleCollider2D>().setRadius(4);
    // A kinematic body is not pushed by forces; it goes where its transform is put, and the entry
    // still has to be noticed.
    finger.addComponent<RigidBody2D>().setBodyType(BodyType2D::Kinematic);
    finger.addComponent<Listener>();
    // The finger reaches to x = 44 and the pickup begins at 90, so nothing may be heard yet.
    w.advance(0.2);
    EXPECT_TRUE(heard.empty());
    // Moved by its transform, as a pointer-following object would be.
    for (int i = 0; i < 60; ++i) {
        // Steps of 2 take the finger from 40 to 158. It reaches the pickup at about x = 86 and is
        // clear of it beyond 114, so the whole crossing is one entry for each side.
        finger.transform().setPosition({40.0f + 2.0f * static_cast<float>(i), 50, 0});
        w.step();
    }
    const auto p = of("Pickup"), f = of("Finger");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, "trigger2D");
    EXPECT_EQ(p[0].other, "Finger");
    EXPECT_EQ(p[0].tag, "Player");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].other, "Pickup");
}

TEST_F(Events, TwoDimensionalDynamicBodyFallsIntoAStaticTrigger) {
    GameObject& zone = w->createObject("Zone");
    zone.addComponent<BoxCollider2D>().setSize({10, 2});
    zone.getComponent<BoxCollider2D>()->setTrigger(true);
    zone.addComponent<Listener>();
    GameObject& ball = w->createObject("Ball");
    ball.transform().setPosition({0, 5, 0});
    ball.addComponent<CircleCollider2D>().setRadius(0.5f);
    ball.addComponent<RigidBody2D>();
    // The zone spans y -1 to 1 and the ball starts at 5. Two seconds of fall is nearly 20 m, so it
    // goes in at the top and out at the bottom within the run.
    w.advance(2.0);
    ASSERT_EQ(of("Zone").size(), 1u);
    EXPECT_LT(ball.transform().position().y, -5.0f);  // a trigger does not stop it
}

}  // namespace
