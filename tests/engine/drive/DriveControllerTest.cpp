// The raycast-vehicle drive controller on the procedural test car: driving, holding still, gears, steering,
// hand brake, boost, and the weak spots of raycast vehicles (creep, shaking, triggers under the wheels,
// tunnelling, kerbs).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/Collider.h"
#include "platform/DriveController.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"
#include "platform/Physics.h"
#include "platform/RigidBody.h"
#include "tests/support/TestCar.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

// Drives a test car through simulated time and checks what its controller and body do. A typical
// test lays the ground, spawns the car, runs a second or more so that it settles on its wheels,
// then writes to the controller's input and steps on, sampling speed, gear or position after each
// frame. The spawn helper fills the car, controller and body pointers, so it has to come before
// anything that uses them. Tests that compare several cases build a separate world for each, so
// that no run starts from what another left behind.
class Drive : public ::testing::Test {
protected:
    // The box is 1 m thick and centred at -0.5, which puts its top at y = 0; heights in these
    // tests can then be read as heights above the ground.
    GameObject& flatGround(float size = 3000.0f) {
        return test::addStaticBox(w.world(), "Ground", {0, -0.5f, 0}, {size, 1, size});
    }
    // The default height of 0.6 is just above the rest height of about 0.57, so the car drops a
    // few centimetres and needs a moment to settle. A second call would point the three members at
    // the new car.
    GameObject& spawn(Vector3 pos = {0, 0.6f, 0}, Quaternion rot = Quaternion::identity(),
                      test::TestCarOptions o = {}) {
        car = &test::spawnTestCar(w.world(), pos, rot, o);
        drive = car->getComponent<DriveController>();
        body = car->getComponent<RigidBody>();
        return *car;
    }
    // Steps frames for `seconds`, calling `each` after every frame.
    void run(double seconds, const std::function<void()>& each = {}) {
        // Time is the world's own clock, not real time. The small allowance keeps rounding in the
        // summed frame times from adding one frame too many when the clock stops a hair short of
        // the end.
        const double end = w->time().time() + seconds - 1e-9;
        while (w->time().time() < end) {
            w.step();
            if (each) each();
        }
    }
    // The cosine of the tilt: 1 when level, 0 when lying on a side, negative when upside down.
    float upness() const { return car->transform().up().y; }

    test::TestWorld w;
    GameObject* car = nullptr;
    DriveController* drive = nullptr;
    // Not updated when the body is destroyed: after that it must not be used, and a test that adds
    // a new body keeps its own reference.
    RigidBody* body = nullptr;
};

TEST_F(Drive, ReachesSpeedOnFlatGroundShiftingUpThroughTheGears) {
    flatGround();
    spawn();
    run(1.0);
    EXPECT_EQ(drive->groundedWheels(), 4);
    // Index 1 is first gear, because index 0 is reverse. The automatic gearbox waits in first
    // while the car stands.
    EXPECT_EQ(drive->gearIndex(), 1);
    EXPECT_FALSE(drive->inNeutral());
    EXPECT_NEAR(drive->roadSpeed(), 0.0f, 0.05f);
    drive->input.throttleForward = 1.0f;
    int lastGear = 1;
    bool monotonic = true;
    float minRpm = 1e9f, maxRpm = 0.0f;
    run(10.0, [&] {
        // Once false it stays false, so a single shift down anywhere in the ten seconds is
        // remembered: gears 1, 2, 3, 2 fail although the last gear is higher than the first.
        monotonic = monotonic && drive->gearIndex() >= lastGear;
        lastGear = drive->gearIndex();
        minRpm = std::min(minRpm, drive->engineRpm());
        maxRpm = std::max(maxRpm, drive->engineRpm());
    });
    EXPECT_GT(drive->roadSpeed(), 110.0f);
    EXPECT_LT(drive->roadSpeed(), 250.0f);
    EXPECT_TRUE(monotonic);
    EXPECT_GE(drive->gearIndex(), 3);
    EXPECT_GE(minRpm, drive->idleRpm);
    EXPECT_LE(maxRpm, drive->maxRpm);
    // The readout is the speed along the heading, in km/h.
    const float along = Vector3::dot(body->velocity(), car->transform().forward());
    EXPECT_NEAR(drive->roadSpeed(), along * 3.6f, 1.0f);
    EXPECT_NEAR(drive->forwardSpeed(), along, 0.3f);
    EXPECT_GT(upness(), 0.99f);
    EXPECT_NEAR(car->transform().position().x, 0.0f, 0.5f);  // straight ahead
}

TEST_F(Drive, HoldsStillOnATenDegreeSlopeWithoutCreepingOrShaking) {
    struct Case {
        const char* name;
        float yaw;
    };
    for (const Case& c : {Case{"facing uphill", 0.0f}, Case{"facing downhill", 180.0f}, Case{"across", 90.0f}}) {
        SCOPED_TRACE(c.name);
        // A fresh world for each heading; the fixture's own world is not used here.
        test::TestWorld tw;
        // The minus sign makes the slope rise towards +z, so a car with yaw 0 faces uphill.
        const Quaternion slope = Quaternion::euler(-10, 0, 0);
        test::addStaticBox(tw.world(), "Slope", {0, -0.5f, 0}, {200, 1, 200}, slope);
        // The start offset is turned with the slope, so the car sits off the surface along its
        // normal. The yaw is applied first and the tilt after it, which keeps all the wheels level
        // with the surface whichever way the car faces.
        GameObject& car =
            test::spawnTestCar(tw.world(), slope * Vector3(0, 0.58f, 0), slope * Quaternion::euler(0, c.yaw, 0));
        auto* d = car.getComponent<DriveController>();
        // The drop onto the wheels must be over before the reference position is taken, or it
        // would count as creep.
        tw.advance(2.0);
        const Vector3 settled = car.transform().position();
        float worstStep = 0.0f;
        Vector3 last = settled;
        for (int i = 0; i < 300; ++i) {  // 5 s
            tw.step();
            const Vector3 p = car.transform().position();
            // The largest step finds shaking, which ends where it began and so escapes the total
            // distance. The total finds slow creep: 0.00005 m a frame passes the step limit but
            // adds up to 15 mm over 300 frames, far beyond the 1 mm allowed.
            worstStep = std::max(worstStep, (p - last).magnitude());
            last = p;
        }
        EXPECT_LT((last - settled).magnitude(), 0.001f);
        EXPECT_LT(worstStep, 0.0001f);
        EXPECT_TRUE(d->isHolding());
        EXPECT_LT(d->roadSpeed(), 0.1f);
        EXPECT_EQ(d->groundedWheels(), 4);
    }
}

TEST_F(Drive, AHeldCarDrivesOffAgainAndCanBePushed) {
    flatGround();
    spawn();
    run(3.0);
    // The rest of the test is about leaving this state, so it stops here if the body never fell
    // asleep.
    ASSERT_TRUE(body->isSleeping());  // settled and parked
    // Only a field is written and no call reaches the body, so the controller itself has to notice
    // the throttle and wake it.
    drive->input.throttleForward = 0.6f;
    run(1.0);
    EXPECT_FALSE(body->isSleeping());
    EXPECT_GT(drive->roadSpeed(), 10.0f);
    drive->input.throttleForward = 0.0f;
    drive->input.handBrakeHeld = true;  // to a stop...
    run(3.0);
    drive->input.handBrakeHeld = false;
    run(2.0);
    EXPECT_TRUE(drive->isHolding());
    // ... and a hard shove is more than the brakes hold.
    const Vector3 before = car->transform().position();
    // VelocityChange leaves mass out of account: the car gains 8 m/s at once. Unbraked it would
    // cover 4 m in the half second, so asking for 0.5 m leaves room for the brakes to work.
    body->addForce({0, 0, 8.0f}, ForceMode::VelocityChange);
    run(0.5);
    EXPECT_GT((car->transform().position() - before).magnitude(), 0.5f);
}

TEST_F(Drive, AParkedCarWakesWhenTheRoadUnderItChanges) {
    auto strip = [](float h) { return test::makeStripMesh(60, 20, 6, 2, [h](float, float) { return h; }); };
    // The strip is 60 m long and starts at its own origin, so moving it back by 30 m puts the car
    // over its middle.
    GameObject& road = test::addStaticMesh(w.world(), "Road", strip(0.0f), {0, 0, -30});
    spawn();
    run(3.0);
    ASSERT_TRUE(body->isSleeping());
    // Nothing touches the car itself. The change of mesh alone has to wake the sleeping body, or
    // it would stay hanging a metre above the new road.
    road.getComponent<MeshCollider>()->setSharedMesh(strip(-1.0f));  // rebuilt a metre lower
    run(2.0);
    EXPECT_NEAR(car->transform().position().y, 0.57f - 1.0f, 0.03f);
    EXPECT_EQ(drive->groundedWheels(), 4);
}

TEST_F(Drive, ReverseGearBrakingAndTheThrottlePriority) {
    flatGround();
    spawn();
    run(1.0);
    // Reverse from a stop: gear 0, moving backwards, speed shown as a positive number.
    drive->input.throttleReverse = 0.5f;
    run(2.0);
    EXPECT_EQ(drive->gearIndex(), 0);
    // forwardSpeed is signed and in m/s, while roadSpeed is unsigned and in km/h: -2 m/s here is
    // 7.2 km/h there.
    EXPECT_LT(drive->forwardSpeed(), -2.0f);
    EXPECT_GT(drive->roadSpeed(), 5.0f);
    // Forward throttle wins over reverse: the car brakes, then drives forwards in first gear.
    drive->input.throttleForward = 1.0f;
    // The reverse throttle is still at 0.5 during this run, so both are pressed and the forward
    // one has to win.
    run(3.0);
    EXPECT_GE(drive->gearIndex(), 1);
    EXPECT_GT(drive->forwardSpeed(), 2.0f);
    // Reverse throttle while rolling forwards brakes harder than coasting.
    drive->input.throttleForward = 0.0f;
    drive->input.throttleReverse = 1.0f;
    const float start = drive->forwardSpeed();
    run(0.5);
    // More than 2 m/s lost in half a second is a braking of over 4 m/s².
    EXPECT_LT(drive->forwardSpeed(), start - 2.0f);
    // While the car still rolls forwards, the reverse throttle acts as a brake and must not yet
    // select reverse.
    EXPECT_NE(drive->gearIndex(), 0);
}

TEST_F(Drive, ManualGearboxShiftsThroughNeutralAndReverse) {
    flatGround();
    test::TestCarOptions o;
    o.automaticGearbox = false;
    spawn({0, 0.6f, 0}, Quaternion::identity(), o);
    EXPECT_FALSE(drive->automaticGearbox());
    // With the manual gearbox the car starts in neutral, where the automatic one starts in first.
    EXPECT_TRUE(drive->inNeutral());
    run(1.0);
    drive->input.throttleForward = 1.0f;
    run(1.0);
    EXPECT_LT(drive->roadSpeed(), 1.0f);  // neutral: the engine revs, the car stays
    EXPECT_GT(drive->engineRpm(), 3000.0f);
    // No frame runs between a shift and the checks after it, so the change has to take effect
    // within the call.
    drive->shiftUp();
    EXPECT_FALSE(drive->inNeutral());
    EXPECT_EQ(drive->gearIndex(), 1);
    run(2.0);
    EXPECT_GT(drive->roadSpeed(), 15.0f);
    drive->shiftUp();
    EXPECT_EQ(drive->gearIndex(), 2);
    // The order is reverse, neutral, first, second. From second, two shifts down pass first and
    // end in neutral, and a third reaches reverse, index 0. Neutral has its own query, so read
    // that as well as the index.
    drive->shiftDown();
    drive->shiftDown();
    EXPECT_TRUE(drive->inNeutral());
    drive->shiftDown();
    EXPECT_FALSE(drive->inNeutral());
    EXPECT_EQ(drive->gearIndex(), 0);
    // Registered for buttons too.
    drive->call("ShiftUp");
    EXPECT_TRUE(drive->inNeutral());
}

TEST_F(Drive, SteeringFollowsTheInputAtABoundedRateAndTurnsRight) {
    flatGround();
    spawn();
    run(1.0);
    drive->input.throttleForward = 0.4f;
    run(1.5);
    drive->input.steerInput = 1.0f;
    w->setFixedFrameTime(0.02f);  // one physics step per frame
    w.step();
    EXPECT_GT(drive->steerAngle(), 0.0f);
    // The wheels may turn by at most steerSpeed, a share of full lock per second, times the frame
    // time. With a steerSpeed of 5 and a lock of 30 degrees, for instance, that would be 5 * 0.02
    // * 30 = 3 degrees; the last term allows for rounding.
    EXPECT_LE(drive->steerAngle(), drive->steerSpeed * 0.02f * drive->maxSteerAngle + 1e-3f);
    run(1.0);
    // The car is still slow, so it must be given more lock than the limit that applies at high
    // speed.
    EXPECT_GT(drive->steerAngle(), drive->highSpeedSteerAngle);
    EXPECT_LE(drive->steerAngle(), drive->maxSteerAngle);
    // Positive steering turns clockwise seen from above.
    EXPECT_GT(car->transform().position().x, 1.0f);
    const float yaw = car->transform().eulerAngles().y;
    EXPECT_GT(yaw, 15.0f);
    // The upper bound also rules out a turn to the left, should it be read as 330 degrees rather
    // than -30.
    EXPECT_LT(yaw, 150.0f);
}

TEST_F(Drive, HandBrakeLetsTheRearSlide) {
    // The same turn with and without the hand brake: with it the car rotates more for less forward motion.
    auto turn = [](bool handBrake) {
        // Both turns begin in a new world with the same settling time, so the hand brake is the
        // only difference between them.
        test::TestWorld tw;
        test::addStaticBox(tw.world(), "Ground", {0, -0.5f, 0}, {2000, 1, 2000});
        GameObject& car = test::spawnTestCar(tw.world(), {0, 0.6f, 0});
        auto* d = car.getComponent<DriveController>();
        auto* rb = car.getComponent<RigidBody>();
        tw.advance(1.0);
        // Set directly instead of driven up to, so both cars enter the turn at exactly 16 m/s,
        // about 58 km/h.
        rb->setVelocity({0, 0, 16.0f});
        d->input.steerInput = 0.6f;
        d->input.handBrakeHeld = handBrake;
        tw.advance(1.0);
        // Slip: sideways speed of the rear axle.
        const Vector3 rear = car.transform().transformPoint({0, 0, -1.3f});
        // The velocity at the rear axle includes the car's spin, which the velocity of its centre
        // would miss. Its part along the car's right side is the slip; the sign is dropped because
        // the direction of the slide does not matter.
        return std::fabs(Vector3::dot(rb->pointVelocity(rear), car.transform().right()));
    };
    const float grip = turn(false), slide = turn(true);
    EXPECT_GT(slide, grip + 1.0f);
}

TEST_F(Drive, BoostDrainsWhileHeldAndRechargesAfterwards) {
    flatGround();
    spawn();
    run(1.0);
    EXPECT_FLOAT_EQ(drive->boostCharge(), 100.0f);
    drive->input.throttleForward = 1.0f;
    drive->input.boostHeld = true;
    run(1.0);
    const float afterBoost = drive->boostCharge();
    // The drain rate is in units of charge per second and a full charge is 100, so one second
    // costs one drain rate. The tolerance covers a few frames of difference.
    EXPECT_NEAR(afterBoost, 100.0f - drive->boostDrainRate, 3.0f);
    // Read after one second of throttle from rest, the same point at which the car without boost
    // is measured below.
    const float boostedSpeed = drive->roadSpeed();
    drive->input.boostHeld = false;
    run(2.0);
    // Only the boost was released; the throttle is still fully open, so recharging does not depend
    // on coasting.
    EXPECT_NEAR(drive->boostCharge(), afterBoost + 2.0f * drive->boostRechargeRate, 3.0f);
    run(60.0);
    // An exact comparison after a long wait: the charge has to stop at 100 and not run past it.
    EXPECT_FLOAT_EQ(drive->boostCharge(), 100.0f);
    // Boost pulls harder: the same second without it is slower.
    test::TestWorld tw;
    test::addStaticBox(tw.world(), "Ground", {0, -0.5f, 0}, {3000, 1, 3000});
    GameObject& plain = test::spawnTestCar(tw.world(), {0, 0.6f, 0});
    tw.advance(1.0);
    plain.getComponent<DriveController>()->input.throttleForward = 1.0f;
    tw.advance(1.0);
    EXPECT_GT(boostedSpeed, plain.getComponent<DriveController>()->roadSpeed() + 2.0f);
}

TEST_F(Drive, KeyboardModeTakesTheInputAxes) {
    flatGround();
    test::TestCarOptions o;
    o.controlMode = "Keyboard";
    spawn({0, 0.6f, 0}, Quaternion::identity(), o);
    run(1.0);
    // In keyboard mode the controller fills its own input from the axes, so the test presses keys
    // and reads those fields instead of writing them.
    w->input().pressKey(Key::W);
    w->input().pressKey(Key::D);
    run(2.0);
    EXPECT_GT(drive->input.throttleForward, 0.9f);
    EXPECT_GT(drive->input.steerInput, 0.9f);
    EXPECT_GT(drive->roadSpeed(), 15.0f);
    EXPECT_GT(car->transform().position().x, 0.3f);
}

TEST_F(Drive, WheelRaysPassThroughTriggersWhichStillSenseTheCar) {
    struct Sensor : Component {
        int entries = 0;
        std::string tag;
        void onTriggerEntered(const TriggerContact& c) override {
            ++entries;
            tag = c.otherTag;
        }
    };
    flatGround();
    // Fills y 0 to 2 and z 18 to 22, so the car and its wheel rays pass right through it.
    GameObject& finish = test::addStaticBox(w.world(), "Finish", {0, 1, 20}, {10, 2, 4});
    finish.getComponent<BoxCollider>()->setTrigger(true);
    auto& sensor = finish.addComponent<Sensor>();
    spawn();
    run(1.0);
    const float restHeight = car->transform().position().y;
    drive->input.throttleForward = 0.5f;
    float lowest = 10.0f, highest = 0.0f;
    int minGrounded = 4;
    run(5.0, [&] {
        const float z = car->transform().position().z;
        // The trigger's 18 to 22 with 2 m added at each end, so that front and rear wheels are
        // both sampled inside it. If the car never came here, lowest would stay at 10 and the
        // check below would fail.
        if (z > 16.0f && z < 24.0f) {  // under the trigger
            lowest = std::min(lowest, car->transform().position().y);
            highest = std::max(highest, car->transform().position().y);
            minGrounded = std::min(minGrounded, drive->groundedWheels());
        }
    });
    ASSERT_GT(car->transform().position().z, 24.0f);
    EXPECT_EQ(sensor.entries, 1);
    EXPECT_EQ(sensor.tag, "Vehicle");
    EXPECT_EQ(minGrounded, 4);
    // A ray that stopped on the trigger would report ground in the wrong place, and the suspension
    // would lift or drop the car. Staying within 5 cm of the rest height shows that the rays
    // reached the road.
    EXPECT_NEAR(lowest, restHeight, 0.05f);
    EXPECT_NEAR(highest, restHeight, 0.05f);
}

TEST_F(Drive, AnObstacleHearsTheCarOnceByItsRootAndTag) {
    struct Obstacle : Component {
        std::vector<std::pair<GameObject*, std::string>> contacts;
        void onContact(const Contact& c) override { contacts.emplace_back(c.other, c.otherTag); }
    };
    flatGround();
    GameObject& wall = test::addStaticBox(w.world(), "Wall", {0, 1, 15}, {6, 2, 1});
    auto& obstacle = wall.addComponent<Obstacle>();
    spawn();
    run(1.0);
    drive->input.throttleForward = 0.6f;
    run(5.0);  // into the wall and pushing against it
    // The car keeps pushing for the rest of the five seconds, yet the lasting contact is reported
    // a single time.
    ASSERT_EQ(obstacle.contacts.size(), 1u);
    EXPECT_EQ(obstacle.contacts[0].first, car);
    EXPECT_EQ(obstacle.contacts[0].second, "Vehicle");
    // The near face of the wall is at z = 14.5, so a centre short of 13 means the car was stopped
    // in front of it.
    EXPECT_LT(car->transform().position().z, 13.0f);
}

TEST_F(Drive, StaysOnALoftedRoadAtTopSpeedAndWhenDroppedOntoIt) {
    // A long, thin, hilly road mesh: the car must never pass below its surface.
    auto height = [](float, float z) { return 4.0f * std::sin(z / 90.0f); };
    // Pieces of 5 m stay within about 2 mm of this gentle curve, so the height function can stand
    // in for the mesh surface in the checks below.
    test::addStaticMesh(w.world(), "Road", test::makeStripMesh(4000.0f, 14.0f, 800, 4, height));
    spawn({0, height(0, 5) + 0.6f, 5});
    run(1.0);
    drive->input.throttleForward = 1.0f;
    drive->input.boostHeld = true;
    float worst = 10.0f, topSpeed = 0.0f;
    run(40.0, [&] {
        const Vector3 p = car->transform().position();
        // Measured only over the length of the mesh. The car rests roughly 0.57 above the road, so
        // the limit of 0.2 leaves room for squeezed springs at speed.
        if (p.z > 0 && p.z < 4000) worst = std::min(worst, p.y - height(p.x, p.z));
        topSpeed = std::max(topSpeed, drive->roadSpeed());
    });
    EXPECT_GT(topSpeed, 180.0f);
    EXPECT_GT(worst, 0.2f);
    EXPECT_GT(upness(), 0.9f);
    // Thrown down onto the road at 40 m/s while still going fast: it lands on it (the chassis may dip into
    // the surface for a step, it never passes through).
    const Vector3 p = car->transform().position();
    // Leaves at least 200 m of road for the second part, which lasts one second.
    ASSERT_LT(p.z, 3800.0f);
    // At 40 m/s the car falls about 0.67 m in a sixtieth of a second, more than its rest height
    // above the road, so a check of positions alone could step right over the thin mesh.
    body->setVelocity(body->velocity() + Vector3(0, -40.0f, 0));
    // Placed back at x = 0 so that it comes down on the middle of the road, 3 m above where it
    // was.
    car->transform().setPositionAndRotation({0, p.y + 3.0f, p.z}, car->transform().rotation());
    worst = 10.0f;
    run(1.0, [&] {
        const Vector3 q = car->transform().position();
        // The road is 14 m wide, so within 6 m of the centre line there is still a metre of
        // surface beside the car.
        if (std::fabs(q.x) < 6.0f) worst = std::min(worst, q.y - height(q.x, q.z));
    });
    EXPECT_GT(worst, 0.0f);
    const Vector3 q = car->transform().position();
    ASSERT_LT(std::fabs(q.x), 6.0f);
    EXPECT_GT(q.y - height(q.x, q.z), 0.3f);
    EXPECT_LT(q.y - height(q.x, q.z), 1.0f);
}

TEST_F(Drive, CrossesAKerbAtAnAngleWithoutRollingOver) {
    struct Case {
        float speedKmh, angle;
        bool ridge;  // a square kerb 15 cm high, or a 25 cm box turned into a ridge with 45 degree faces
    };
    for (const Case& c :
         {Case{40, 30, false}, Case{70, 20, false}, Case{90, 60, false}, Case{50, 60, true}, Case{90, 30, true}}) {
        SCOPED_TRACE(std::to_string(c.speedKmh) + " km/h at " + std::to_string(c.angle) + " degrees" +
                     (c.ridge ? ", ridge" : ""));
        test::TestWorld tw;
        test::addStaticBox(tw.world(), "Ground", {0, -0.5f, 0}, {2000, 1, 2000});
        // The ridge box is centred at ground level and turned by 45 degrees, so its edge stands
        // half a diagonal high: 0.25 * 0.707, about 0.18 m. The plain kerb is 0.15 high and
        // centred at 0.075, so it rests on the ground with its top at 0.15.
        if (c.ridge)
            test::addStaticBox(tw.world(), "Kerb", {0, 0.0f, 30}, {60, 0.25f, 0.25f},
                               Quaternion::euler(45, c.angle, 0));
        else
            test::addStaticBox(tw.world(), "Kerb", {0, 0.075f, 30}, {60, 0.15f, 0.3f},
                               Quaternion::euler(0, c.angle, 0));
        GameObject& car = test::spawnTestCar(tw.world(), {0, 0.6f, 0});
        auto* rb = car.getComponent<RigidBody>();
        auto* d = car.getComponent<DriveController>();
        tw.advance(1.0);
        rb->setVelocity({0, 0, c.speedKmh / 3.6f});
        d->input.throttleForward = 0.3f;
        float worstUp = 1.0f;
        // 240 frames are 4 s. The slowest case, 40 km/h or 11.1 m/s, covers about 44 m in that
        // time without throttle, so with a little throttle even this car gets well past the kerb
        // at z = 30.
        for (int i = 0; i < 240; ++i) {
            tw.step();
            worstUp = std::min(worstUp, car.transform().up().y);
        }
        EXPECT_GT(car.transform().position().z, 45.0f);
        EXPECT_GT(worstUp, 0.95f);  // under 18 degrees of tilt at the worst moment
        // At the end the car must be within about 6 degrees of level again, not merely upright.
        EXPECT_GT(car.transform().up().y, 0.995f);
        // The car is not steered, so any sideways offset comes from the kerb turning it aside.
        EXPECT_NEAR(car.transform().position().x, 0.0f, 2.0f);
    }
}

TEST_F(Drive, BadInputsAreIgnoredAndNothingBreaks) {
    flatGround();
    spawn();
    run(1.0);
    log::Capture capture;
    drive->input.throttleForward = std::nanf("");
    drive->input.steerInput = INFINITY;
    run(1.0);
    EXPECT_TRUE(car->transform().position().isFinite());
    // The bad values stay set for a whole second of frames, but the message may appear only once.
    EXPECT_EQ(capture.count("\"TestCar\": DriveController ignored non-finite inputs"), 1);
    // Good values have to work again at once, which shows that nothing not finite was kept inside
    // the controller.
    drive->input.throttleForward = 1.0f;
    drive->input.steerInput = 0.0f;
    run(1.0);
    EXPECT_GT(drive->roadSpeed(), 10.0f);
    // Without its body the controller idles; with a new one it drives again.
    w->destroyImmediate(*body);
    // The throttle is still open while there is no body, so the controller has to cope with the
    // missing component in each of these frames.
    run(0.5);
    EXPECT_EQ(car->getComponent<RigidBody>(), nullptr);
    // Nobody tells the controller about the new body: it has to find it by itself and drive off
    // with the inputs already set.
    auto& rb = car->addComponent<RigidBody>();
    rb.setMass(1200.0f);
    rb.setCenterOfMass({0, -0.2f, 0});
    run(2.0);
    EXPECT_GT(drive->roadSpeed(), 10.0f);
}

TEST_F(Drive, TuningComesFromTheTemplate) {
    flatGround();
    test::TestCarOptions o;
    // The first ratio belongs to reverse, so three entries give two forward gears and a highest
    // index of 2.
    o.extraDriveFields = R"("gearRatios": [3.0, 3.4, 1.9], "maxSteerAngle": 20, "boostDrainRate": 50)";
    spawn({0, 0.6f, 0}, Quaternion::identity(), o);
    EXPECT_EQ(drive->gearRatios, (std::vector<float>{3.0f, 3.4f, 1.9f}));
    run(1.0);
    drive->input.throttleForward = 1.0f;
    drive->input.boostHeld = true;
    drive->input.steerInput = 1.0f;
    int topGear = 0;
    float widest = 0.0f;
    run(1.0, [&] {
        topGear = std::max(topGear, drive->gearIndex());
        widest = std::max(widest, drive->steerAngle());
    });
    // One second at the rate of 50 from the template takes the charge from 100 to 50.
    EXPECT_NEAR(drive->boostCharge(), 50.0f, 3.0f);
    EXPECT_LE(widest, 20.0f);
    EXPECT_GT(widest, 15.0f);
    drive->input.steerInput = 0.0f;
    // Straight ahead for ten seconds, long enough to want a higher gear; topGear carries on from
    // the run before.
    run(10.0, [&] { topGear = std::max(topGear, drive->gearIndex()); });
    EXPECT_EQ(topGear, 2);  // two forward gears
}

TEST_F(Drive, ViewPointsComeFromTheTemplate) {
    // No frame is run, so no ground is needed: the view points must be there as soon as the car is
    // spawned.
    spawn();
    ASSERT_EQ(drive->viewPoints().size(), 2u);
    EXPECT_EQ(drive->viewPoints()[0]->name(), "ViewDriver");
    EXPECT_EQ(drive->viewPoints()[1]->name(), "ViewBonnet");
    EXPECT_TRUE(drive->viewPoints()[1]->transform().isChildOf(car->transform()));
    EXPECT_EQ(car->tag(), "Vehicle");
}

}  // namespace
