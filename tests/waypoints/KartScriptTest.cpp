// The kart driver: player drive and its speed cap, bot steering and waypoint targets, fall recovery, engine pitch,
// and karts without a track.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Audio.h"
#include "platform/Collider.h"
#include "platform/Log.h"
#include "platform/RigidBody.h"
#include "tests/waypoints/SceneFixtures.h"
#include "waypoints/demos/KartScript.h"

using kb::Vector3;
using namespace Curvewright::Demos::Scripts;

namespace {

struct KartScene {
    // A road (a spline on an object named "Road" unless `roadName` says otherwise) given `path` exactly.
    explicit KartScene(const std::vector<Vector3>& path, bool loop = false, const std::string& roadName = "Road") {
        w->setFixedFrameTime(0.02f);  // one physics step per frame
        pathtest::RoadSpec r;
        r.name = roadName;
        w.load(pathtest::scene(pathtest::roadObjects(r)));
        w.step();
        pathtest::setPath(*pathtest::spline(w, roadName).WaypointsModule, path, loop);
    }
    // A floating kart (no gravity, no drag) facing +z; it starts on the next frame.
    KartScript& kart(const Vector3& at, KartScript::ControlType type) {
        kb::GameObject& g = w->createObject("Kart");
        g.transform().setPosition(at);
        g.addComponent<kb::BoxCollider>();
        auto& body = g.addComponent<kb::RigidBody>();
        body.setUseGravity(false);
        body.setAngularDrag(0.0f);
        g.addComponent<kb::AudioSource>();
        auto& k = g.addComponent<KartScript>();
        k.controlType = type;
        return k;
    }
    const std::shared_ptr<Waypoint>& waypoint(int i) {
        return pathtest::spline(w).WaypointsModule->Waypoints()[static_cast<size_t>(i)];
    }
    kb::test::TestWorld w;
};

kb::RigidBody& body(KartScript& k) { return *k.gameObject().getComponent<kb::RigidBody>(); }

Vector3 clockwiseFromForward(float degrees, float distance) {
    const float a = degrees * kb::math::Deg2Rad;
    return {distance * std::sin(a), 0.0f, distance * std::cos(a)};
}

TEST(KartDriver, PlayerDrivesUpToItsMaximumSpeedAndNoFurther) {
    KartScene s(pathtest::straight(5));
    KartScript& k = s.kart({0, 0, 0}, KartScript::ControlType::Player);
    s.w->input().setControllerAxis("Vertical", 1.0f);
    float top = 0.0f;
    int stepsAtTop = 0;
    for (int i = 0; i < 150; ++i) {
        s.w.step();
        const float speed = body(k).velocity().magnitude();
        top = std::max(top, speed);
        if (speed >= 8.0f) ++stepsAtTop;
    }
    EXPECT_EQ(k._accelerateAxis, 1.0f);
    EXPECT_EQ(k._maxSpeed, 8.0f);
    EXPECT_GE(top, 8.0f);
    EXPECT_LT(top, 8.0f + 0.02f * 0.02f * 500.0f);  // one step of drive past it at most
    EXPECT_GT(stepsAtTop, 50);
    EXPECT_NEAR(body(k).velocity().magnitude(), top, 1e-4f);  // no drive once there
}

TEST(KartDriver, FullSteeringTurns180DegreesPerSecond) {
    KartScene s(pathtest::straight(5));
    KartScript& k = s.kart({0, 0, 0}, KartScript::ControlType::Player);
    s.w->input().setControllerAxis("Horizontal", 1.0f);
    for (int i = 0; i < 25; ++i) s.w.step();  // half a second
    const Vector3 f = k.transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-3f);  // clockwise seen from above: +z turns to +x
    EXPECT_NEAR(f.z, 0.0f, 1e-3f);
}

struct SteerCase {
    float degrees;  // where the next waypoint lies, clockwise from the kart's forward
    float turnBefore, throttleBefore;
    float turnAfter, throttleAfter;
};

TEST(KartDriver, BotSteersOutsideFifteenDegreesAndThrottlesWithinSixty) {
    const float dt = 0.02f;
    const SteerCase cases[] = {
        {20, 0, 0, dt, 3 * dt},  // turns towards it, throttle rises
        {-20, 0, 0, -dt, 3 * dt},
        {10, 0.3f, 0, 0.3f, 3 * dt},  // within 15 degrees: steering left as it is
        {-14, -0.2f, 0, -0.2f, 3 * dt},
        {90, 0, 1, dt, 1 - 3 * dt},  // far off: throttle falls towards 0
        {-120, 0.5f, 1, 0.5f - 1.5f * dt, 1 - 3 * dt},
    };
    for (const SteerCase& c : cases) {
        KartScene s({{0, 0, 0}, clockwiseFromForward(c.degrees, 10)});
        KartScript& k = s.kart({0, 0, 0}, KartScript::ControlType::Bot);
        k._turnAxis = c.turnBefore;
        k._accelerateAxis = c.throttleBefore;
        // The turn of this step happens after the steering decision; read the axes, not the pose.
        s.w.step();
        EXPECT_NEAR(k._turnAxis, c.turnAfter, 1e-6f) << c.degrees;
        EXPECT_NEAR(k._accelerateAxis, c.throttleAfter, 1e-6f) << c.degrees;
        EXPECT_NEAR(k._maxSpeed, 12.0f - k._random, 1e-6f);
        EXPECT_EQ(k._currentNode, s.waypoint(0));
        EXPECT_EQ(k._nextNode, s.waypoint(1));
    }
}

TEST(KartDriver, BotTakesTheFollowingWaypointWithinTwoUnitsAndWrapsAnOpenPath) {
    {
        KartScene s({{0, 0, 0}, {0, 0, 1.5f}, {0, 0, 10}});
        KartScript& k = s.kart({0, 0, 0}, KartScript::ControlType::Bot);
        s.w.step();
        EXPECT_EQ(k._currentNode, s.waypoint(1));
        EXPECT_EQ(k._nextNode, s.waypoint(2));
    }
    {
        KartScene s({{0, 0, 0}, {0, 0, 10}, {0, 0, 11}});
        KartScript& k = s.kart({0, 0, 10.5f}, KartScript::ControlType::Bot);
        s.w.step();
        EXPECT_EQ(k._currentNode, s.waypoint(2));
        EXPECT_EQ(k._nextNode, s.waypoint(0));  // after the last one: back to the start
    }
}

TEST(KartDriver, FallenKartIsPutBackAboveItsNearestWaypointKeepingItsVelocity) {
    KartScene s(pathtest::straight(5));
    KartScript& k = s.kart({21, -16, 0}, KartScript::ControlType::Player);
    body(k).setVelocity({1, -3, 0});
    s.w.step();
    EXPECT_EQ(k._closestNode, s.waypoint(2));
    const Vector3 p = k.transform().position();
    EXPECT_NEAR(p.x, 20.0f, 0.1f);
    EXPECT_NEAR(p.y, 5.0f, 0.1f);
    EXPECT_NEAR(p.z, 0.0f, 0.1f);
    EXPECT_NEAR(body(k).velocity().y, -3.0f, 1e-3f);
    EXPECT_NEAR(body(k).velocity().x, 1.0f, 1e-3f);

    KartScript& high = s.kart({21, -14, 0}, KartScript::ControlType::Player);  // not fallen yet
    s.w.step();
    EXPECT_NEAR(high.transform().position().y, -14.0f, 1e-3f);
}

TEST(KartDriver, EnginePitchFollowsSpeedOverMaximum) {
    KartScene s(pathtest::straight(5));
    KartScript& moving = s.kart({0, 0, 0}, KartScript::ControlType::Player);
    KartScript& still = s.kart({0, 0, 30}, KartScript::ControlType::Player);
    body(moving).setVelocity({0, 0, 8});
    s.w.step();
    EXPECT_NEAR(moving.gameObject().getComponent<kb::AudioSource>()->pitch(), 8.0f, 1e-4f);
    EXPECT_EQ(still.gameObject().getComponent<kb::AudioSource>()->pitch(), 0.0f);
}

TEST(KartDriver, WithoutATrackTheKartIdlesAndSaysSoOnce) {
    for (const char* road : {"NotTheRoad", "Road"}) {
        kb::log::Capture log;
        // A road without waypoints, or one that is not named "Road".
        KartScene s({}, false, road);
        KartScript& k = s.kart({0, 0, 0}, KartScript::ControlType::Bot);
        k._accelerateAxis = 1.0f;
        for (int i = 0; i < 20; ++i) s.w.step();
        EXPECT_EQ(k._closestNode, nullptr);
        EXPECT_EQ(body(k).velocity(), Vector3::zero());
        int lines = 0;
        for (const std::string& t : log.texts())
            if (t.find("KartScript on \"Kart\"") != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1) << road;
    }
}

}  // namespace
