// The follow camera: level start (progress keys, spawn, race-information panel and ad flags), relays, the
// dashboard, the field of view, view switching, the chase view with its line of sight, and the reset lock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "ads/AdsController.h"
#include "platform/Collider.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "tests/support/TestCar.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace kb;
using vehicletest::FakeDrive;
using vehicletest::Level;
using vehicletest::LevelSpec;

namespace {

// Size of the turn between two angles in degrees, the short way round: 359.9 and 0 are 0.1 apart,
// not 359.9.
float angleBetween(float a, float b) { return std::fabs(math::deltaAngle(a, b)); }

// ---------------------------------------------------------------- level start

TEST_F(Level, StartSpawnsTheStoredCarAtTheStartPointAndTakesItsParts) {
    // Must come before load(), because the level start reads the stored index to choose the car.
    store->setInt("Current_Car", 2);
    load();
    ASSERT_TRUE(cam().target);
    EXPECT_EQ(car().name(), "Car2");
    EXPECT_TRUE(car().compareTag("Vehicle"));
    EXPECT_LT(Vector3::distance(car().transform().position(), {10, 0, 20}), 1e-4f);
    EXPECT_LT(angleBetween(car().transform().eulerAngles().y, 90.0f), 1e-3f);
    // The camera must hold the components of the very car it spawned, so these compare addresses
    // and not contents.
    EXPECT_EQ(cam().carScript.get(), car().getComponent<DriveController>());
    EXPECT_EQ(cam().myRigidbody.get(), car().getComponent<RigidBody>());
    // The view points are the car's own list, not a copy.
    EXPECT_EQ(&cam().cameraSwitchView(), &drive().viewPoints());
}

// The fixture has three templates, so 2 is the last valid index and 3 the first one outside. Both
// a negative and a too large index give Car0 and exactly one log line; a valid one logs nothing
// about the key.
TEST_F(Level, StoredCarIndexPicksTheTemplateAndAnIndexOutsideTheListFallsBackToCarZero) {
    struct Case {
        int stored;
        const char* spawned;
        int logLines;
    } cases[] = {{0, "Car0", 0}, {1, "Car1", 0}, {2, "Car2", 0}, {3, "Car0", 1}, {-1, "Car0", 1}, {99, "Car0", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store->setInt("Current_Car", c.stored);
        // Made anew for each case and before load(), so it holds only what this level start logs.
        log::Capture logs;
        load();
        ASSERT_TRUE(cam().target);
        EXPECT_EQ(car().name(), c.spawned);
        int lines = 0;
        // Adds 1 for a text that mentions the key, whatever its other wording.
        for (const auto& t : logs.texts()) lines += t.find("Current_Car") != std::string::npos;
        EXPECT_EQ(lines, c.logLines);
        // The stored choice is left alone.
        EXPECT_EQ(store->getInt("Current_Car"), c.stored);
    }
}

// The stored number becomes the larger of itself and the build index: 9 with index 10 gives 10,
// while 15 with index 10 stays 15, so replaying an early level does not lose progress.
TEST_F(Level, LevelNumberRecordsTheHighestLevelStarted) {
    struct Case {
        int stored, buildIndex, expected;
    } cases[] = {{0, 10, 10}, {9, 10, 10}, {15, 10, 15}, {10, 10, 10}, {3, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " / " << c.buildIndex);
        store->setInt("Current_Level_number", c.stored);
        load({}, c.buildIndex);
        EXPECT_EQ(store->getInt("Current_Level_number"), c.expected);
    }
}

// Two flags are followed along with the panel: banner_hide is 1 just while the panel is open, and
// adcounter goes up when the button closes it, not when it opens.
TEST_F(Level, RaceInformationPanelOpensAfterOneSecondWithTheBannerUntilItsOkButton) {
    load();
    EXPECT_FALSE(tw().object("RacePanel").activeSelf());
    tw().advance(0.9);
    EXPECT_FALSE(tw().object("RacePanel").activeSelf());
    EXPECT_EQ(AdsController::banner_hide, 0);
    // Brings the total to 1.05 s. The checks stand at 0.9 and 1.05 to leave a few frames on both
    // sides of the one-second mark.
    tw().advance(0.15);
    EXPECT_TRUE(tw().object("RacePanel").activeSelf());
    EXPECT_EQ(AdsController::banner_hide, 1);
    EXPECT_EQ(AdsController::adcounter, 0);
    tw().advance(3.0);
    EXPECT_TRUE(tw().object("RacePanel").activeSelf());
    EXPECT_EQ(AdsController::banner_hide, 1);
    // Called by its name, so renaming the method breaks this call at run time and not at compile
    // time.
    cam().call("Hide_Race_Info_Panel_okbtn");
    EXPECT_FALSE(tw().object("RacePanel").activeSelf());
    EXPECT_EQ(AdsController::banner_hide, 0);
    EXPECT_EQ(AdsController::adcounter, 1);
    tw().advance(2.0);  // opens only once
    EXPECT_FALSE(tw().object("RacePanel").activeSelf());
}

// ---------------------------------------------------------------- relays

TEST_F(Level, RelaysWriteTheCarInputsByName) {
    // The relays are reached through call() with a Value, so both the method names and the
    // argument types (float for the pedals and steering, bool for the hand brake and shift) are
    // part of what is tested.
    load();
    cam().call("CarAccelForward", Value(0.75f));
    cam().call("CarAccelBack", Value(0.5f));
    cam().call("CarSteer", Value(-0.25f));
    cam().call("CarHandBrake", Value(true));
    cam().call("CarShift", Value(true));
    EXPECT_FLOAT_EQ(drive().input.throttleForward, 0.75f);
    EXPECT_FLOAT_EQ(drive().input.throttleReverse, 0.5f);
    EXPECT_FLOAT_EQ(drive().input.steerInput, -0.25f);
    EXPECT_TRUE(drive().input.handBrakeHeld);
    EXPECT_TRUE(drive().input.boostHeld);
    cam().call("CarHandBrake", Value(false));
    cam().call("CarShift", Value(false));
    // Only has to be callable and leave the car's inputs alone: the two just released must still
    // read false after it.
    cam().call("PoliceLightSwitch");
    EXPECT_FALSE(drive().input.handBrakeHeld);
    EXPECT_FALSE(drive().input.boostHeld);
}

// An empty template list leaves the camera without a target. Relays, direct calls, keys and frames
// must then change nothing, and the missing car is logged once, not on each use.
TEST_F(Level, WithoutACarEveryControlAndFrameIsIgnored) {
    LevelSpec spec;
    spec.prefabs.clear();
    // Stands before load() because the message is written while the level starts.
    log::Capture logs;
    load(spec);
    EXPECT_FALSE(cam().target);
    EXPECT_EQ(logs.count("VehicleCamera \"Camera\": Car_prefab is empty; no car is spawned"), 1);
    const Vector3 before = camera().position();
    for (const char* m : {"CarAccelForward", "CarAccelBack", "CarSteer"}) cam().call(m, Value(1.0f));
    for (const char* m : {"CarHandBrake", "CarShift"}) cam().call(m, Value(true));
    cam().CameraSwitch();
    cam().RestCar();
    cam().ShowCarUI();
    world().input().pressKey(Key::C);
    world().input().pressKey(Key::G);
    tw().step(10);
    EXPECT_EQ(cam().Switch, 0);
    // A reset without a car must not start the two-second lock either.
    EXPECT_EQ(cam().restTime, 0.0f);
    EXPECT_EQ(camera().position(), before);
    // The dashboard is not written at all: an empty text, not "0".
    EXPECT_EQ(tw().component<Text>("speed").text, "");
}

TEST_F(Level, ADestroyedCarLeavesTheCameraIdle) {
    load();
    tw().step(5);
    world().destroy(car());  // at the end of the frame
    // The car still exists until this frame ends, so the camera's resting position is read only
    // after it.
    tw().step();
    const Vector3 before = camera().position();
    cam().CarAccelForward(1.0f);
    cam().CameraSwitch();
    world().input().pressKey(Key::C);
    tw().step(5);
    // The camera's handles turn false once their object is destroyed, which is what its later
    // calls and frames depend on.
    EXPECT_FALSE(cam().target);
    EXPECT_FALSE(cam().carScript);
    EXPECT_EQ(cam().Switch, 0);
    EXPECT_EQ(camera().position(), before);
    // The view points belonged to the car, so the accessor has to give an empty list and not the
    // destroyed component's.
    EXPECT_TRUE(cam().cameraSwitchView().empty());
}

// ---------------------------------------------------------------- dashboard and field of view

TEST_F(Level, FieldOfViewWidensWithSpeedBetweenSixtyAndNinety) {
    load();
    // The field of view is 60 + speed / 10, stopped at 90: speed 5 gives 60.5, 299 gives 89.9, and
    // both 300 and 450 give 90.
    struct Case {
        float speed, fov;
    } cases[] = {{0, 60}, {5, 60.5f}, {150, 75}, {299, 89.9f}, {300, 90}, {450, 90}};
    for (const Case& c : cases) {
        drive().setSpeed(c.speed);
        tw().step();
        EXPECT_NEAR(tw().component<Camera>("Camera").fieldOfView, c.fov, 1e-4f) << c.speed;
    }
}

TEST_F(Level, GearReadoutForBothGearboxes) {
    load();
    // With the automatic gearbox the readout is N at speeds up to and including 1, whatever the
    // gear, and the neutral flag is ignored: gear 2 at speed 30 shows "2" though neutral is set.
    // With the manual one the neutral flag alone decides N, and speed plays no part. Otherwise
    // gear 0 is R and the rest show their number.
    struct Case {
        bool automatic, neutral;
        int gear;
        float speed;
        const char* text;
        Color colour;
    } cases[] = {
        {true, false, 3, 0.5f, "N", Color::white()},    {true, false, 3, 20.0f, "3", Color::green()},
        {true, false, 0, 5.0f, "R", Color::red()},      {true, false, 3, 1.0f, "N", Color::white()},
        {true, false, 0, 1.0f, "N", Color::white()},    {true, true, 2, 30.0f, "2", Color::green()},
        {false, true, 3, 40.0f, "N", Color::white()},   {false, true, 0, 0.0f, "N", Color::white()},
        {false, false, 0, 0.0f, "R", Color::red()},     {false, false, 2, 0.0f, "2", Color::green()},
        {false, false, 5, 120.0f, "5", Color::green()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.automatic << " " << c.neutral << " " << c.gear << " " << c.speed);
        drive().setAutomatic(c.automatic);
        drive().setNeutral(c.neutral);
        drive().setGear(c.gear);
        drive().setSpeed(c.speed);
        // Called directly, so no frame runs between setting the values and reading the texts.
        cam().ShowCarUI();
        const Text& t = tw().component<Text>("gear");
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.color, c.colour);
        // gearst holds the car's gear itself, even where the readout says N.
        EXPECT_EQ(cam().gearst, c.gear);
    }
}

TEST_F(Level, SpeedReadoutTruncatesTowardZero) {
    load();
    // The fraction is cut off, not rounded, so the readout does not show a speed before it is
    // reached: 199.999 reads "199".
    struct Case {
        float speed;
        const char* text;
    } cases[] = {{0, "0"}, {0.99f, "0"}, {12.9f, "12"}, {13.0f, "13"}, {199.999f, "199"}, {250.5f, "250"}};
    for (const Case& c : cases) {
        drive().setSpeed(c.speed);
        tw().step();  // refreshed every frame
        EXPECT_EQ(tw().component<Text>("speed").text, c.text) << c.speed;
    }
}

TEST_F(Level, TachometerNeedleAndBoostBar) {
    load();
    // The dial angle is rpm / 20 - 175, stopped at 90: 1000 gives 50 - 175 = -125, 3500 gives 0,
    // and 5300 just reaches 90, where 8000 stays as well. The needle is turned by the negated
    // angle.
    struct Case {
        float rpm, thisAngle, needle;
    } cases[] = {{0, -175, 175}, {1000, -125, 125}, {3500, 0, 0}, {5300, 90, -90}, {8000, 90, -90}};
    for (const Case& c : cases) {
        drive().setRpm(c.rpm);
        cam().ShowCarUI();
        EXPECT_NEAR(cam().thisAngle, c.thisAngle, 1e-3f) << c.rpm;
        const Transform& needle = tw().object("needle").transform();
        EXPECT_LT(angleBetween(needle.eulerAngles().z, c.needle), 1e-2f) << c.rpm;
        // Only the z angle may move; a tilt about x or y would turn the needle out of the dial's
        // plane.
        EXPECT_LT(angleBetween(needle.eulerAngles().x, 0.0f) + angleBetween(needle.eulerAngles().y, 0.0f), 1e-3f);
    }
    for (float boost : {100.0f, 50.0f, 0.0f}) {
        drive().setBoost(boost);
        cam().ShowCarUI();
        const Vector3 s = tw().object("bar").transform().localScale();
        // The boost runs from 0 to 100 and scales the bar along x only.
        EXPECT_FLOAT_EQ(s.x, boost / 100.0f);
        EXPECT_FLOAT_EQ(s.y, 1.0f);
        EXPECT_FLOAT_EQ(s.z, 1.0f);
    }
}

// ---------------------------------------------------------------- views

TEST_F(Level, ViewSwitchCyclesThroughTheCarsViewPoints) {
    // Switch 0 is the chase view and 1 to n are the car's view points, so two points give a cycle
    // of three. Without points the cycle has a single entry and stays at 0.
    struct Case {
        int car, points;
    } cases[] = {{0, 2}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        store->setInt("Current_Car", c.car);
        load();
        ASSERT_EQ(cam().cameraSwitchView().size(), static_cast<size_t>(c.points));
        std::vector<int> seen;
        for (int i = 0; i < 6; ++i) {
            // Even rounds use the key and odd ones the method, to show that both advance the same
            // counter.
            if (i % 2) {
                cam().CameraSwitch();
            } else {
                world().input().pressKey(Key::C);
                tw().step();
                // Released again so that the next round's press counts as a new one.
                world().input().releaseKey(Key::C);
            }
            seen.push_back(cam().Switch);
        }
        if (c.points == 2)
            EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2, 0}));
        else
            EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 0, 0}));
    }
}

// With a far chase the switch goes near, far, then the view points; each of the three named views is kept.
TEST_F(Level, AFarChaseComesAfterTheNearOneAndTheChosenViewIsKept) {
    store->setInt("Current_Car", 0);  // two view points
    LevelSpec spec;
    spec.farDistance = 9.0f;
    load(spec);
    // Both chase views have Switch 0 and are told apart by farChase. The second view point has no
    // name of its own to store, so at Switch 2 the store still says "Bonnet".
    struct Step {
        int Switch;
        bool far;
        const char* stored;
    } steps[] = {{0, true, "FarChase"},
                 {1, false, "Bonnet"},
                 {2, false, "Bonnet"},
                 {0, false, "NearChase"},
                 {0, true, "FarChase"}};
    for (const Step& s : steps) {
        cam().CameraSwitch();
        SCOPED_TRACE(testing::Message() << s.Switch << (s.far ? " far" : ""));
        EXPECT_EQ(cam().Switch, s.Switch);
        EXPECT_EQ(cam().farChase, s.far);
        EXPECT_EQ(store->getString("Camera_View"), s.stored);
    }
    // the far chase: further back and higher, as the scene sets it
    tw().advance(3.0);
    const Vector3 pivot = car().transform().position() + Vector3(0, 3, 0);
    // The far chase looks at a pivot 3 units above the car's origin, where the near one uses 1
    // unit, and stands 9 units away from it.
    EXPECT_NEAR(Vector3::distance(camera().position(), pivot), 9.0f, 1e-3f);
}

TEST_F(Level, ALevelStartsInTheStoredViewOrTheNearChaseWhereItCannot) {
    // A stored view is used only where the level and car offer it. "Bonnet" with car 1, which has
    // no view points, and "FarChase" with a far distance of 0 both fall back to the near chase
    // silently. Only a name that is no view at all, "Sideways", logs a warning; an empty string
    // counts as nothing stored.
    struct Case {
        const char* stored;
        int car;  // car 0 has two view points, car 1 none
        float farDistance;
        int Switch;
        bool far;
        int warnings;
    } cases[] = {{"FarChase", 0, 9, 0, true, 0}, {"Bonnet", 0, 9, 1, false, 0},   {"NearChase", 0, 9, 0, false, 0},
                 {"Bonnet", 1, 9, 0, false, 0},  {"FarChase", 0, 0, 0, false, 0}, {"Sideways", 0, 9, 0, false, 1},
                 {"", 0, 9, 0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " car " << c.car << " far " << c.farDistance);
        store->setString("Camera_View", c.stored);
        store->setInt("Current_Car", c.car);
        LevelSpec spec;
        spec.farDistance = c.farDistance;
        log::Capture logs;
        load(spec);
        EXPECT_EQ(cam().Switch, c.Switch);
        EXPECT_EQ(cam().farChase, c.far);
        EXPECT_EQ(logs.count("Stored \"Camera_View\" = \"Sideways\" names no view; using NearChase"), c.warnings);
        // A fallback leaves the player's choice in the store, so it applies again with a car or
        // level that has that view.
        EXPECT_EQ(store->getString("Camera_View"), c.stored) << "starting a level stores nothing";
    }
}

TEST_F(Level, AViewPointHoldsTheCameraAndTurnsItTowardsThePointsRotation) {
    store->setInt("Current_Car", 0);
    load();
    // Switch counts view points from 1, because 0 is the chase, so Switch 2 means list entry 1.
    const Transform& point = cam().cameraSwitchView()[1]->transform();
    cam().Switch = 2;
    const Quaternion start = camera().rotation();
    const float startAngle = Quaternion::angle(start, point.rotation());
    tw().step();
    EXPECT_LT(Vector3::distance(camera().position(), point.position()), 1e-4f);
    // One frame turns the camera by the frame's share (5 per second) of the way.
    const Quaternion expected = Quaternion::lerp(start, point.rotation(), 5.0f / 60.0f);
    EXPECT_LT(Quaternion::angle(camera().rotation(), expected), 0.05f);
    // The share of the turn is small, so this also makes sure that the camera turns towards the
    // point and not away from it.
    EXPECT_LT(Quaternion::angle(camera().rotation(), point.rotation()), startAngle);
    tw().advance(3.0);
    EXPECT_LT(Quaternion::angle(camera().rotation(), point.rotation()), 0.05f);
    // The car moves: the camera stays on the point at once.
    car().transform().setPosition(car().transform().position() + Vector3(3, 0, 0));
    // One frame is enough here: the position is set straight to the point, and only the rotation
    // is eased.
    tw().step();
    EXPECT_LT(Vector3::distance(camera().position(), point.position()), 1e-4f);
    // A view point that is gone hands over to the chase view.
    world().destroyImmediate(*cam().cameraSwitchView()[1]);
    // From here on `point` refers to a destroyed object, so the checks below measure from the
    // car's pivot instead.
    tw().advance(2.0);
    const Vector3 pivot = car().transform().position() + Vector3(0, 1, 0);
    EXPECT_NEAR(Vector3::distance(camera().position(), pivot), 5.0f, 1e-3f);
}

TEST_F(Level, ChaseViewSettlesBehindAndAboveTheCar) {
    load();  // the car faces +x
    tw().step();
    const float firstYaw = camera().eulerAngles().y;
    EXPECT_GT(firstYaw, 0.5f);  // smoothed: under way, not there yet
    EXPECT_LT(firstYaw, 30.0f);
    tw().advance(3.0);
    EXPECT_LT(angleBetween(camera().eulerAngles().y, 90.0f), 0.1f);
    EXPECT_LT(angleBetween(camera().eulerAngles().x, 20.0f), 0.1f);
    EXPECT_LT(angleBetween(camera().eulerAngles().z, 0.0f), 1e-3f);
    const Vector3 pivot = car().transform().position() + Vector3(0, 1, 0);
    // The position is rebuilt from the camera's own rotation: 5 units back from the pivot along
    // its view. This holds only if the camera looks straight at the pivot.
    const Vector3 back = camera().rotation() * Vector3::back();
    EXPECT_LT(Vector3::distance(camera().position(), pivot + back * 5.0f), 1e-3f);
    EXPECT_LT(camera().position().x, pivot.x);  // behind
    EXPECT_GT(camera().position().y, pivot.y);  // looking down on it
}

TEST_F(Level, ChaseViewTurnsTheShortWayRound) {
    LevelSpec spec;
    spec.startRotation = {0, 350, 0};
    load(spec);
    // From yaw 10 to 350 the short way is 20 degrees through 0; the long way would be 340 degrees
    // through 180.
    camera().setRotation(Quaternion::euler(20, 10, 0));
    for (int i = 0; i < 90; ++i) {
        tw().step();
        const float yaw = camera().eulerAngles().y;
        // Checked in each frame, since a camera that went the long way round could still end at
        // the right yaw.
        EXPECT_TRUE(yaw <= 10.01f || yaw >= 349.99f) << yaw;
    }
    EXPECT_LT(angleBetween(camera().eulerAngles().y, 350.0f), 1.0f);
}

TEST_F(Level, LineOfSightPullsTheCameraInOnlyForMaskedLayers) {
    // The camera stands 5 units from the pivot unless a wall on a masked layer is closer; then it
    // stops at the wall's face, 3 units away. An empty mask sees no wall, and layer 0 has to be
    // listed like the others.
    struct Case {
        const char* mask;
        int wallLayer;
        float expected;
    } cases[] = {{"[]", 8, 5.0f}, {"[8]", 8, 3.0f}, {"[9]", 8, 5.0f}, {"[0, 8]", 0, 3.0f}, {"[8]", 0, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " wall on " << c.wallLayer);
        LevelSpec spec;
        spec.mask = c.mask;
        // With no downward angle and a car at the origin facing +z, the camera sits straight
        // behind on the z axis, so the distance to the wall can be read off directly.
        spec.angle = 0.0f;
        spec.startPosition = {0, 0, 0};
        spec.startRotation = {0, 0, 0};
        load(spec);
        // A wall whose face is 3 units behind the pivot.
        GameObject& wall = test::addStaticBox(world(), "Wall", {0, 1, -3.5f}, {20, 20, 1});
        wall.setLayer(c.wallLayer);
        tw().step(3);
        const Vector3 pivot = car().transform().position() + Vector3(0, 1, 0);
        EXPECT_NEAR(Vector3::distance(camera().position(), pivot), c.expected, 1e-3f);
        // The distance alone would also fit a camera on another side of the car; z shows that it
        // is behind.
        EXPECT_NEAR(camera().position().z, -c.expected, 1e-3f);
    }
}

// ---------------------------------------------------------------- reset

TEST_F(Level, ResetLiftsAndRightsTheCarThenLocksForTwoSeconds) {
    // Car 2 is the one with a body to reset.
    store->setInt("Current_Car", 2);
    LevelSpec spec;
    spec.extraObjects = R"(, {"id": "ground", "name": "Ground", "position": [0, -1, 0],
        "components": [{"type": "BoxCollider", "Size": [200, 1, 200]}]})";
    load(spec);
    // Lets the car and the camera settle, so that the velocity and yaw read below are not those of
    // the level's first frames.
    tw().advance(1.0);
    RigidBody& body = *cam().myRigidbody;
    // Sets both a yaw of 30 and a roll of 70, so the reset has a heading as well as a tilt to
    // replace.
    auto tilt = [&] { body.setRotation(Quaternion::euler(0, 30, 70)); };
    tilt();
    // Read before the reset, since the push shows up in the velocity only with the next physics
    // step.
    const float vy = body.velocity().y;
    cam().RestCar();
    EXPECT_EQ(cam().restTime, 2.0f);
    const float cameraYaw = camera().eulerAngles().y;
    // The car is set upright with the camera's yaw; its own heading of 30 is not kept.
    EXPECT_LT(Quaternion::angle(body.rotation(), Quaternion::euler(0, cameraYaw, 0)), 1e-3f);
    world().setFixedFrameTime(0.02f);
    tw().step();  // one physics step carries the force: 500000 N on 1000 kg for 0.02 s
    // The push alone adds 500000 / 1000 x 0.02 = 10 units per second; the bound of 9 leaves room
    // for what gravity takes away in that step.
    EXPECT_GT(body.velocity().y - vy, 9.0f);
    EXPECT_NEAR(cam().restTime, 1.98f, 1e-4f);

    tw().step(50);
    // Fifty frames of 0.02 s take 1.0 off the 1.98 left, so the lock is about half over when the
    // next reset is tried.
    const float locked = cam().restTime;
    EXPECT_NEAR(locked, 0.98f, 1e-4f);
    tilt();
    cam().RestCar();  // locked
    // The tilt must survive the call, and the remaining time must not start again from 2.
    EXPECT_LT(Quaternion::angle(body.rotation(), Quaternion::euler(0, 30, 70)), 1e-3f);
    EXPECT_EQ(cam().restTime, locked);
    world().input().pressKey(Key::G);  // the key is locked too
    tw().step();
    world().input().releaseKey(Key::G);
    // Just one frame's worth is gone, so the key neither reset the car nor restarted the lock.
    EXPECT_NEAR(cam().restTime, locked - 0.02f, 1e-4f);

    // From 0.96 after the key's frame, 47 frames take off 0.94 and leave 0.02.
    tw().step(47);
    EXPECT_NEAR(cam().restTime, 0.02f, 1e-4f);
    // Frame times do not add up to 2 s exactly: the lock ends within a frame of it, at exactly 0.
    for (int i = 0; i < 2 && cam().restTime != 0.0f; ++i) tw().step();
    EXPECT_EQ(cam().restTime, 0.0f);
    tilt();
    world().input().pressKey(Key::G);
    tw().step();
    EXPECT_NEAR(cam().restTime, 1.98f, 1e-4f);  // the key resets, then the lock runs in the same frame
    // An up vector with y near 1 means the car stands upright; at the tilt of 70 degrees y is
    // about 0.34.
    EXPECT_GT(body.transform().up().y, 0.99f);
}

// A driver's reset goes through the car's DriveInput: honoured after the frame's updates, and taken back
// whether or not the lock let it act, so a request made while locked does not fire when the lock ends.
TEST_F(Level, AResetAskedInTheCarsInputActsOnceAfterTheFrameAndIsNeverKept) {
    store->setInt("Current_Car", 2);
    load();
    tw().advance(1.0);
    RigidBody& body = *cam().myRigidbody;
    world().setFixedFrameTime(0.02f);
    DriveInput& input = *cam().driveInput();
    // The camera must hand out the car's own input object, because a request written to a copy
    // would not reach the car's input.
    EXPECT_EQ(&input, &drive().input);
    body.setRotation(Quaternion::euler(0, 30, 70));
    input.resetAsked = true;
    tw().step();
    EXPECT_FALSE(input.resetAsked);
    // The full 2.0 sets this path apart from the G key, which leaves 1.98 after its frame.
    EXPECT_EQ(cam().restTime, 2.0f);  // after the camera's own frame: the lock starts with the next one
    EXPECT_GT(body.transform().up().y, 0.99f);

    body.setRotation(Quaternion::euler(0, 30, 70));
    input.resetAsked = true;  // locked: dropped
    tw().step();
    EXPECT_FALSE(input.resetAsked);
    // Still tilted, so the request was cleared without being carried out.
    EXPECT_LT(body.transform().up().y, 0.5f);
    // The lock lasts about 100 frames of 0.02 s. The limit of 110 keeps a lock that does not end
    // from hanging the test, and the ASSERT below then reports it.
    for (int i = 0; i < 110 && cam().restTime != 0.0f; ++i) tw().step();
    ASSERT_EQ(cam().restTime, 0.0f);
    // The first frame after the lock has run out: a request that had been kept would act here.
    tw().step();
    EXPECT_LT(body.transform().up().y, 0.5f) << "the dropped request stays dropped";
}

// ---------------------------------------------------------------- reload

TEST_F(Level, KeyRReloadsTheLevelByItsBuildIndex) {
    // The reload finds the level by its build index, so the scene has to be loaded with one.
    load({}, kLevelBuildIndex);
    // The new name marks the old scene's camera, so an object found as "Camera" later can only
    // come from the reloaded level.
    tw().object("Camera").setName("old camera");
    world().input().pressKey(Key::R);
    tw().step();
    world().input().releaseKey(Key::R);
    // The load needs real time as well as frames, hence the sleep. The count bounds the wait, and
    // the ASSERT after the loop reports a reload that did not arrive.
    for (int i = 0; i < 3000 && !world().findObject("Camera"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        tw().step();
    }
    ASSERT_NE(world().findObject("Camera"), nullptr);
    // The old scene must be gone, not left standing beside the new one.
    EXPECT_EQ(world().findObject("old camera"), nullptr);
    EXPECT_EQ(world().activeSceneBuildIndex(), kLevelBuildIndex);
    tw().step();
    EXPECT_TRUE(cam().target);  // the reloaded level spawned its own car
}

}  // namespace
