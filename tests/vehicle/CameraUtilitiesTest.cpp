// The small camera and motion components: curved-world bend, cull field of view, free flight, the demo car
// driven by the wheel's axis, and the constant mover.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/ShaderGlobals.h"
#include "tests/support/TestWorld.h"
#include "vehicle/CameraFreeflight.h"
#include "vehicle/CarExample.h"
#include "vehicle/CurveController.h"
#include "vehicle/Move_Car.h"
#include "vehicle/SteeringWheel.h"
#include "vehicle/cullFixer.h"

using namespace kb;

namespace {

// Signed roll in degrees, taken the short way from 0, so a stored angle of 350 reads as -10 and
// can be compared with a negative bend.
float roll(const Transform& t) { return math::deltaAngle(0.0f, t.localEulerAngles().z); }

// ---------------------------------------------------------------- CurveController

std::string curveScene(bool canUpdate) {
    // canUpdate is spliced in as a bare JSON literal, the rest of the scene being the same for
    // both modes.
    return std::string(R"({"objects": [
      {"id": "cam", "name": "Main", "tag": "MainCamera", "rotation": [12, 30, 0], "components": [{"type": "Camera"}]},
      {"id": "curve", "name": "Curve", "components": [{"type": "CurveController", "EndX": 0.001, "EndY": 0.003,
        "SpeedToChange": 2, "TimeToChange": 1, "Distance": 42, "canUpdate": )") +
           (canUpdate ? "true" : "false") + "}]}]}";
}

class Curve : public ::testing::Test {
protected:
    // Runs before load(), so the seed is set before the controller draws its bends and a run gives
    // the same bends again.
    void SetUp() override { random::setSeed(7); }
    void load(bool canUpdate) {
        w.load(curveScene(canUpdate));
        // The first frame lets the controller start, so the tests begin with its bends drawn and
        // its globals published.
        w.step();
    }
    CurveController& curve() { return w.component<CurveController>("Curve"); }
    Transform& cam() { return w.object("Main").transform(); }
    test::TestWorld w;
};

// The scene's EndY of 0.003 arrives as a vertical target of -0.003: the controller negates it,
// while EndX keeps its sign. The globals hold the targets at this point, not the random bends in
// CurveX and CurveY.
TEST_F(Curve, StartDrawsSmallRandomBendsAndPublishesTheTargets) {
    load(false);
    CurveController& c = curve();
    EXPECT_LE(std::fabs(c.startX), 0.002f);
    EXPECT_LE(std::fabs(c.startY), 0.002f);
    // Two separate draws are expected; one value used for both axes would pass the range checks
    // above.
    EXPECT_NE(c.startX, c.startY);
    EXPECT_EQ(c.CurveX, c.startX);
    EXPECT_EQ(c.CurveY, c.startY);
    EXPECT_FLOAT_EQ(c.TargetX, 0.001f);
    EXPECT_FLOAT_EQ(c.TargetY, -0.003f);
    EXPECT_FLOAT_EQ(ShaderGlobals::of(w.world()).getFloat("_CurvatureX"), 0.001f);
    EXPECT_FLOAT_EQ(ShaderGlobals::of(w.world()).getFloat("_CurvatureY"), -0.003f);
    EXPECT_FLOAT_EQ(ShaderGlobals::of(w.world()).getFloat("_Dist"), 42.0f);
    EXPECT_EQ(c.camTrans.get(), &w.object("Main"));
    // The camera keeps pitch and yaw and rolls by the starting horizontal bend.
    EXPECT_NEAR(roll(cam()), c.startX * 2000.0f, 1e-3f);
    EXPECT_NEAR(math::deltaAngle(cam().localEulerAngles().x, 12.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(math::deltaAngle(cam().localEulerAngles().y, 30.0f), 0.0f, 1e-3f);
}

// With canUpdate false the timers still flip the targets, but neither the shader globals nor the
// camera follow them, so both must hold their starting values through all the cases.
TEST_F(Curve, TargetsFlipOnTheirTimersWhileParametersStayPutWithoutUpdates) {
    load(false);
    const Quaternion camAtStart = cam().localRotation();
    // Offsets from the start: the vertical target flips every second, the horizontal one every 4 s.
    struct Case {
        // The samples lie half a second away from a flip, so a frame of rounding cannot change the
        // answer. At 4.5 s the vertical target has flipped four times and is back at -0.003, while
        // the horizontal one has flipped once, to -0.001.
        double at;
        float targetX, targetY;
    } cases[] = {{0.5, 0.001f, -0.003f},  {1.5, 0.001f, 0.003f},  {2.5, 0.001f, -0.003f}, {3.5, 0.001f, 0.003f},
                 {4.5, -0.001f, -0.003f}, {7.5, -0.001f, 0.003f}, {8.5, 0.001f, -0.003f}};
    const double start = w->time().time();
    for (const Case& c : cases) {
        // advance() takes a duration, so the time still missing is worked out from the start; a
        // frame's overshoot in one case is not carried into the next.
        w.advance(start + c.at - w->time().time());
        EXPECT_FLOAT_EQ(curve().TargetX, c.targetX) << c.at;
        EXPECT_FLOAT_EQ(curve().TargetY, c.targetY) << c.at;
        EXPECT_FLOAT_EQ(ShaderGlobals::of(w.world()).getFloat("_CurvatureX"), 0.001f);
        EXPECT_FLOAT_EQ(ShaderGlobals::of(w.world()).getFloat("_CurvatureY"), -0.003f);
        EXPECT_EQ(cam().localRotation(), camAtStart);
    }
}

TEST_F(Curve, UpdatesEaseTheBendTowardsTheTargetsAndRollTheCamera) {
    load(true);
    CurveController& c = curve();
    const float x0 = c.CurveX, y0 = c.CurveY;
    // The share of the remaining gap closed in one frame: SpeedToChange 2 times a frame of 1/60 s,
    // about 0.033.
    const float k = 2.0f / 60.0f;
    w.step();
    EXPECT_FLOAT_EQ(c.CurveX, x0 + (0.001f - x0) * k);
    EXPECT_FLOAT_EQ(c.CurveY, y0 + (-0.003f - y0) * k);
    EXPECT_FLOAT_EQ(ShaderGlobals::of(w.world()).getFloat("_CurvatureX"), c.CurveX);
    EXPECT_FLOAT_EQ(ShaderGlobals::of(w.world()).getFloat("_CurvatureY"), c.CurveY);
    w.advance(0.9);  // before the first flip: close to the targets, the roll close to 2000 x the bend
    // A frame leaves 29/30 of the gap. After the single step and the 54 frames of 0.9 s about
    // 0.155 of it is left, which fits under the 0.2 allowed here.
    EXPECT_LT(std::fabs(c.CurveX - 0.001f), 0.2f * std::fabs(x0 - 0.001f) + 1e-6f);
    EXPECT_NEAR(roll(cam()), c.CurveX * 2000.0f, 0.5f);
    EXPECT_NEAR(math::deltaAngle(cam().localEulerAngles().y, 30.0f), 0.0f, 1e-2f);
    w.advance(4.0);  // the horizontal target has flipped at 4 s
    // Only the sign is checked: a little under a second after the flip the bend has eased from
    // about 0.001 to roughly -0.0007.
    EXPECT_LT(c.CurveX, 0.0f);
    EXPECT_LT(roll(cam()), 0.0f);
    EXPECT_FLOAT_EQ(ShaderGlobals::of(w.world()).getFloat("_Dist"), 42.0f);
}

// ---------------------------------------------------------------- cullFixer

// Sets the main camera's field of view every frame, as the follow camera does with speed.
class FovChanger : public Component {
public:
    void onFrame() override {
        // Gives values from 61 to 80, which meet neither the 55 captured at start nor the 179 used
        // for culling, so a field of view left unrestored would show up.
        if (Camera* c = Camera::main(world()))
            c->fieldOfView = 61.0f + static_cast<float>(world().time().frameCount() % 20);
    }
};
// Records the main camera's field of view at cull time (it runs after the fixer, being added after it).
class CullProbe : public Component {
public:
    float seen = 0.0f;
    // The main camera is used without a null check, so this probe needs a world that has one.
    void onBeforeCull() override { seen = Camera::main(world())->fieldOfView; }
};
// Records the main camera's field of view in the render stage, to be held against what CullProbe
// saw in the same frame.
class RenderProbe : public WorldSystem {
public:
    explicit RenderProbe(World& w) : world_(w) {}
    void render() override { seen.push_back(Camera::main(world_)->fieldOfView); }
    std::vector<float> seen;

private:
    World& world_;
};

TEST(CullFixer, CullsAtOneSeventyNineAndRendersWithTheFieldOfViewCapturedAtStart) {
    test::TestWorld w;
    GameObject& cam = w->createObject("Main");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>().fieldOfView = 55.0f;
    cullFixer& fixer = cam.addComponent<cullFixer>();
    CullProbe& probe = cam.addComponent<CullProbe>();
    // The fixer captures its value in this first frame, before FovChanger joins. That makes 55 the
    // value to be restored, whatever FovChanger writes later.
    w.step();
    EXPECT_EQ(fixer.originalValue, 55.0f);
    cam.addComponent<FovChanger>();
    auto render = std::make_shared<RenderProbe>(w.world());
    // The test keeps its own shared pointer because it reads `seen` after each step.
    w->addSystem(render);
    for (int i = 0; i < 10; ++i) {
        w.step();
        EXPECT_EQ(probe.seen, 179.0f);
        // back() needs at least one entry, so this relies on render() having run in the step just
        // taken.
        EXPECT_EQ(render->seen.back(), 55.0f);
    }
    EXPECT_EQ(cam.getComponent<Camera>()->fieldOfView, 55.0f);
}

// ---------------------------------------------------------------- CameraFreeflight

TEST(Freeflight, PitchStopsAtEightyNineAndAHalfDegreesEitherWay) {
    test::TestWorld w;
    GameObject& g = w->createObject("Flyer");
    // Without gravity the body does not fall while the test turns it. The body is there so that
    // the freezeRotation check below has something to look at.
    g.addComponent<RigidBody>().setUseGravity(false);
    CameraFreeflight& fly = g.addComponent<CameraFreeflight>();
    w.step();
    EXPECT_TRUE(g.getComponent<RigidBody>()->freezeRotation());
    Input& in = w->input();
    Vector2 p{640, 360};
    in.movePointer(p);
    // The jump to the starting point is used up in a frame of its own, before the button goes
    // down, so it does not count as a look movement.
    w.step();
    in.pressMouse(1);
    // The cases run on from each other. Ten pixels turn the pitch by 5 degrees: 5 frames give 25,
    // the next 100 stop at 89.5, and 10 frames back give 89.5 - 50 = 39.5. The sum itself is
    // clamped, so turning back acts at once. Last, -89.5 + 3 x 2.5 = -82.
    struct Case {
        float dy;  // pointer pixels per frame (10 = one unit of "Mouse Y")
        int frames;
        float rotY;
    } cases[] = {{10, 5, 25}, {10, 100, 89.5f}, {-10, 10, 39.5f}, {-10, 200, -89.5f}, {5, 3, -82}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.frames; ++i) {
            p.y += c.dy;
            in.movePointer(p);
            w.step();
        }
        EXPECT_NEAR(fly.rotY, c.rotY, 1e-3f) << c.dy << " x " << c.frames;
        // The transform carries the pitch with the opposite sign to rotY.
        EXPECT_NEAR(math::deltaAngle(g.transform().localEulerAngles().x, -c.rotY), 0.0f, 1e-2f);
    }
    // Yaw accumulates with "Mouse X"; without the right button the mouse turns nothing.
    const float yaw = g.transform().localEulerAngles().y;
    p.x += 10;
    in.movePointer(p);
    w.step();
    EXPECT_NEAR(math::deltaAngle(yaw, g.transform().localEulerAngles().y), 5.0f, 1e-2f);
    in.releaseMouse(1);
    // The release gets its own frame before the rotation is recorded.
    w.step();
    const Quaternion held = g.transform().localRotation();
    for (int i = 0; i < 5; ++i) {
        p += Vector2(10, 10);
        in.movePointer(p);
        w.step();
    }
    EXPECT_EQ(g.transform().localRotation(), held);
}

// Speed is 10 units per second, and five times that with shift. The tolerances allow about one
// frame of travel: 10 / 60 = 0.17 and 50 / 60 = 0.83.
TEST(Freeflight, FliesAlongItsOwnAxesFasterWithShift) {
    test::TestWorld w;
    GameObject& g = w->createObject("Flyer");
    g.transform().setLocalRotation(Quaternion::euler(0, 90, 0));  // facing +x
    g.addComponent<CameraFreeflight>();
    w.step();
    Input& in = w->input();
    in.setControllerAxis("Vertical", 1.0f);
    w.advance(1.0);
    EXPECT_NEAR(g.transform().position().x, 10.0f, 0.2f);
    EXPECT_NEAR(g.transform().position().z, 0.0f, 1e-3f);
    // The forward axis is zeroed first, so x must stay at 10 during the sideways flight.
    in.setControllerAxis("Vertical", 0.0f);
    in.setControllerAxis("Horizontal", -1.0f);
    in.pressKey(Key::LeftShift);
    w.advance(1.0);
    EXPECT_NEAR(g.transform().position().z, 50.0f, 1.0f);  // its right is -z, moving left goes +z
    EXPECT_NEAR(g.transform().position().x, 10.0f, 0.2f);
}

// ---------------------------------------------------------------- CarExample and Move_Car

TEST(CarExampleTest, DrivesTenUnitsPerSecondAndTurnsByTheAxisOnEveryPhysicsStep) {
    // The turn per step is the axis brought into the range above -180 up to and including 180: 190
    // becomes -170, 390 becomes 30, and -540 becomes 180.
    struct Case {
        float axis, perStep;
    } cases[] = {{0, 0}, {30, 30}, {-45, -45}, {180, 180}, {190, -170}, {390, 30}, {-540, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        test::TestWorld w;
        w->setFixedFrameTime(0.02f);  // one physics step per frame
        // Set to another value first, so the 300 checked below must have been written by the car.
        w->time().setTargetFrameRate(-1);
        // the car reads the wheel it is given, not the scene's first one
        w->createObject("Other wheel").addComponent<SteeringWheel>().axis = 7.0f;
        SteeringWheel& wheel = w->createObject("Wheel").addComponent<SteeringWheel>();
        wheel.axis = c.axis;
        GameObject& g = w->createObject("Demo");
        CarExample& car = g.addComponent<CarExample>();
        car.steeringWheel = wheel;
        w.step();
        EXPECT_EQ(w->time().targetFrameRate(), 300);
        // Starts at 2 because the step before the loop already turned the car once.
        for (int i = 2; i <= 6; ++i) {
            w.step();
            // `rotate` is a running sum that is not wrapped: with axis 190 it reads -1020 after
            // six steps. The heading is therefore compared as a rotation, where whole turns drop
            // out.
            EXPECT_NEAR(car.rotate, c.perStep * static_cast<float>(i), 1e-3f);
            EXPECT_LT(Quaternion::angle(g.transform().rotation(), Quaternion::angleAxis(car.rotate, Vector3::up())),
                      1e-2f);
        }
        if (c.axis == 0.0f) {
            w.step(50);
            EXPECT_NEAR(g.transform().position().z, 11.2f,
                        1e-3f);  // 56 steps of 0.02 s at 10 units per second
            EXPECT_NEAR(g.transform().position().x, 0.0f, 1e-5f);
        }
    }
}

TEST(CarExampleTest, FindsTheScenesWheelOrGoesStraightWithoutOne) {
    // steeringWheel is left unset here, so the car must look for a wheel itself. Three steps at
    // axis 10 give 30 degrees; with no wheel in the scene it keeps heading 0.
    for (const bool withWheel : {true, false}) {
        SCOPED_TRACE(withWheel);
        test::TestWorld w;
        w->setFixedFrameTime(0.02f);
        if (withWheel) w->createObject("Wheel").addComponent<SteeringWheel>().axis = 10.0f;
        CarExample& car = w->createObject("Demo").addComponent<CarExample>();
        w.step(3);
        EXPECT_NEAR(car.rotate, withWheel ? 30.0f : 0.0f, 1e-3f);
    }
}

TEST(MoveCar, MovesFifteenUnitsPerSecondAlongItsOwnForward) {
    test::TestWorld w;
    GameObject& g = w->createObject("Mover");
    g.transform().setRotation(Quaternion::euler(0, -90, 0));  // facing -x
    g.addComponent<Move_Car>();
    w.advance(2.0);
    // Two seconds at 15 units per second; the tolerance covers one frame's travel, 15 / 60 = 0.25.
    EXPECT_NEAR(g.transform().position().x, -30.0f, 0.3f);
    EXPECT_NEAR(g.transform().position().z, 0.0f, 1e-3f);
}

}  // namespace
