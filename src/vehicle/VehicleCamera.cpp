/*
 * Spawns the player's car once, then drives the view, the dashboard and the reset from that car's
 * state. onFirstFrame fills the car handles through spawnCar; while they stay empty, the frame
 * update, the control relays and the reset do nothing. onFrame takes the keys, refreshes the
 * dashboard and field of view, then places the camera by Switch and farChase, which CameraSwitch
 * and showView set together. onLateFrame picks up resets asked for through DriveInput, and
 * restTime spaces out resets from every source.
 */
#include "vehicle/VehicleCamera.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "ads/AdsController.h"
#include "platform/Input.h"
#include "platform/LevelStart.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "progress/ProgressKeys.h"
#include "vehicle/PoliceLights.h"

using namespace kb;

namespace {

constexpr float kResetForce = 500000.0f;
constexpr float kResetLockSeconds = 2.0f;
constexpr float kViewPointTurnRate = 5.0f;  // per second, of the remaining turn towards a view point
constexpr float kMinFieldOfView = 60.0f;
constexpr float kMaxFieldOfView = 90.0f;

// Lives for the whole program because cameraSwitchView returns a reference; a local empty vector
// would leave it dangling.
const std::vector<Handle<GameObject>> kNoViewPoints;

void setShown(const Handle<GameObject>& object, bool shown) {
    if (GameObject* g = object.get()) g->setActive(shown);
}

// The speed readout: whole units, truncated toward zero.
std::string speedReadout(float speed) {
    // Casting NaN or infinity to an integer is undefined in C++, so such a speed reads 0; 87.9
    // reads 87 and -3.7 reads -3.
    if (!std::isfinite(speed)) return "0";
    return std::to_string(static_cast<long long>(std::trunc(speed)));
}

}  // namespace

// Show_Race_Info_Panel must keep this spelling, since onFirstFrame schedules it by that string.
void VehicleCamera::describe(TypeBuilder<VehicleCamera>& t) {
    t.field("Race_info_Panel", &VehicleCamera::Race_info_Panel)
        .field("StartPoint", &VehicleCamera::StartPoint)
        .field("Car_prefab", &VehicleCamera::Car_prefab)
        .field("smooth", &VehicleCamera::smooth)
        .field("distance", &VehicleCamera::distance)
        .field("height", &VehicleCamera::height)
        .field("Angle", &VehicleCamera::Angle)
        .field("farDistance", &VehicleCamera::farDistance)
        .field("farHeight", &VehicleCamera::farHeight)
        .field("lineOfSightMask", &VehicleCamera::lineOfSightMask)
        .field("CarUI", &VehicleCamera::CarUI)
        .method("CarAccelForward", &VehicleCamera::CarAccelForward)
        .method("CarAccelBack", &VehicleCamera::CarAccelBack)
        .method("CarSteer", &VehicleCamera::CarSteer)
        .method("CarHandBrake", &VehicleCamera::CarHandBrake)
        .method("CarShift", &VehicleCamera::CarShift)
        .method("CameraSwitch", &VehicleCamera::CameraSwitch)
        .method("RestCar", &VehicleCamera::RestCar)
        .method("Show_Race_Info_Panel", &VehicleCamera::Show_Race_Info_Panel)
        .method("Hide_Race_Info_Panel_okbtn", &VehicleCamera::Hide_Race_Info_Panel_okbtn)
        .method("ShowCarUI", &VehicleCamera::ShowCarUI)
        .method("PoliceLightSwitch", &VehicleCamera::PoliceLightSwitch);
}

const std::vector<Handle<GameObject>>& VehicleCamera::cameraSwitchView() const {
    if (DriveController* d = viewSource_.get()) return d->viewPoints();
    return kNoViewPoints;
}

// ---------------------------------------------------------------- level start

void VehicleCamera::onFirstFrame() {
    setShown(Race_info_Panel, false);
    if (!LevelStart::skipsIntro(world())) invoke("Show_Race_Info_Panel", 1.0f);
    // Replaying an earlier level must not lock the later ones again, so the level number only grows; a player's
    // track (outside the build) unlocks nothing.
    PreferenceStore& store = ProgressKeys::store(world());
    // Stored 7 while scene 3 is played stays 7; stored 3 while scene 4 is played becomes 4.
    const int stored = ProgressKeys::levelNumber(store);
    if (world().activeSceneBuildIndex() != World::kSceneFileBuildIndex)
        store.setInt(ProgressKeys::Current_Level_number, std::max(stored, world().activeSceneBuildIndex()));
    // The car comes first: showView asks its view point list whether the bonnet view exists.
    spawnCar();
    if (target) showView(camera_view::stored(store));
}

void VehicleCamera::spawnCar() {
    const int count = static_cast<int>(Car_prefab.size());
    if (count == 0) {
        log::warning("VehicleCamera \"" + gameObject().name() + "\": Car_prefab is empty; no car is spawned");
        return;
    }
    const int index = ProgressKeys::validIndex(ProgressKeys::store(world()).getInt(ProgressKeys::Current_Car), count,
                                               ProgressKeys::Current_Car, "level camera");
    const TemplatePtr& prefab = Car_prefab[static_cast<size_t>(index)];
    if (!prefab) {
        log::warning("VehicleCamera \"" + gameObject().name() + "\": Car_prefab[" + std::to_string(index) +
                     "] has no template; no car is spawned");
        return;
    }
    Vector3 position;
    Quaternion rotation;
    if (GameObject* start = StartPoint.get()) {
        position = start->transform().position();
        rotation = start->transform().rotation();
    } else {
        log::warning("VehicleCamera \"" + gameObject().name() + "\": no StartPoint; the car starts at the origin");
    }
    GameObject* car = nullptr;
    // A failed spawn is logged and leaves target empty, so the level goes on without a car.
    try {
        car = &world().instantiate(*prefab, position, rotation);
    } catch (const std::exception& e) {
        log::error("VehicleCamera \"" + gameObject().name() + "\": car template " + prefab->path() +
                   " could not be spawned: " + e.what());
        return;
    }
    // onFrame looks carScript up again each frame, while viewSource_ keeps the controller found
    // here as the owner of the view point list.
    target = car;
    carScript = car->getComponent<DriveController>();
    myRigidbody = car->getComponent<RigidBody>();
    viewSource_ = carScript;
}

// ---------------------------------------------------------------- per frame

void VehicleCamera::onFrame() {
    GameObject* car = target.get();
    if (!car) return;
    carScript = car->getComponent<DriveController>();
    const Input& input = world().input();
    const float dt = world().time().deltaTime();

    // While the world stands still (the pause menu) the keys wait: a reset would move the stopped car.
    const bool stopped = world().time().timeScale() <= 0.0f;
    if (!stopped && input.keyDown(Key::G)) RestCar();
    // reload_ is kept so that pressing R again during a running load does not start a second one.
    if (!stopped && input.keyDown(Key::R) && (!reload_ || reload_->isDone()))
        reload_ = world().loadSceneAsync(world().activeSceneBuildIndex());
    // moveTowards stops exactly at 0, which the exact comparisons with 0 here and in RestCar rely
    // on.
    if (restTime != 0.0f) restTime = math::moveTowards(restTime, 0.0f, dt);

    // Comes before the return for a stopped world, so the dashboard is refreshed in the pause menu
    // too.
    ShowCarUI();
    // A road speed of 120 gives 12 + 60 = 72 degrees; from 300 upward the angle stays at 90.
    if (DriveController* drive = liveController())
        if (Camera* camera = gameObject().getComponent<Camera>())
            camera->fieldOfView = math::clamp(drive->roadSpeed() / 10.0f + 60.0f, kMinFieldOfView, kMaxFieldOfView);

    if (!stopped && input.keyDown(Key::C)) CameraSwitch();
    if (stopped) return;  // the view holds still with the world

    if (Switch != 0) {
        const auto& points = cameraSwitchView();
        const size_t k = static_cast<size_t>(Switch - 1);
        // A view point that is gone counts as none: the chase view takes over.
        if (k < points.size())
            if (GameObject* point = points[k].get()) {
                followViewPoint(*point, dt);
                return;
            }
    }
    followChase(*car, dt);
}

// The position snaps, so the camera cannot trail behind its mount, while the rotation eases. At dt
// = 0.02 a tenth of the remaining turn is made; from 0.2 seconds up the factor is capped at 1 to
// prevent overshoot.
void VehicleCamera::followViewPoint(GameObject& point, float dt) {
    transform().setPosition(point.transform().position());
    transform().setRotation(Quaternion::lerp(transform().rotation(), point.transform().rotation(),
                                             std::min(1.0f, kViewPointTurnRate * dt)));
}

// Pitch and yaw are damped separately, and xVelocity and yVelocity carry each damping's rate to
// the next frame. Roll is fixed at 0, so the horizon stays level when the car leans. The rotation
// is set before the position because the backward direction is read from it; the camera therefore
// looks straight at the pivot however far the smoothing lags.
void VehicleCamera::followChase(GameObject& car, float dt) {
    const Vector3 camera = transform().eulerAngles();
    const Vector3 body = car.transform().eulerAngles();
    const float pitch = math::smoothDampAngle(camera.x, body.x + Angle, xVelocity, smooth, dt);
    const float yaw = math::smoothDampAngle(camera.y, body.y, yVelocity, smooth, dt);
    transform().setRotation(Quaternion::euler(pitch, yaw, 0.0f));
    const Vector3 back = transform().rotation() * Vector3::back();
    const Vector3 pivot = car.transform().position() + Vector3(0.0f, farChase ? farHeight : height, 0.0f);
    transform().setPosition(pivot + back * lineOfSightDistance(pivot, back));
}

// Casts from the pivot towards the camera, so a blocker pulls the camera in: with a chase distance
// of 5 and a hit at 3.2 it sits at 3.2.
float VehicleCamera::lineOfSightDistance(const Vector3& pivot, const Vector3& back) const {
    const float length = chaseDistance();
    if (lineOfSightMask.empty() || !(length > 0.0f)) return length;
    PhysicsWorld* physics = world().service<PhysicsWorld>();
    if (!physics) return length;
    if (const auto hit = physics->raycast(pivot, back, length, lineOfSightMask)) return hit->distance;
    return length;
}

// ---------------------------------------------------------------- dashboard

void VehicleCamera::ShowCarUI() {
    DriveController* drive = liveController();
    if (!drive) return;
    gearst = drive->gearIndex();
    const float speed = drive->roadSpeed();
    if (Text* t = CarUI.speedText.get()) t->setText(speedReadout(speed));

    std::string gear;
    Color colour;
    // The automatic shows a gear only above speed 1: gear 3 at speed 40 is a green 3, index 0 at
    // that speed a red R, and at speed 1 or below it is a white N. The manual branches ignore
    // speed and ask for neutral first, so neutral wins over the gear index.
    if (drive->automaticGearbox()) {
        if (gearst >= 1 && speed > 1.0f) {
            gear = std::to_string(gearst);
            colour = Color::green();
        } else if (speed > 1.0f) {
            gear = "R";
            colour = Color::red();
        } else {
            gear = "N";
            colour = Color::white();
        }
    } else if (drive->inNeutral()) {
        gear = "N";
        colour = Color::white();
    } else if (drive->gearIndex() != 0) {
        gear = std::to_string(drive->gearIndex());
        colour = Color::green();
    } else {
        gear = "R";
        colour = Color::red();
    }
    if (Text* t = CarUI.GearText.get()) {
        t->setText(gear);
        t->color = colour;
    }

    // 3000 rpm gives 150 - 175 = -25, and the needle is turned by the negated value, 25 degrees;
    // from 5300 rpm the clamp holds thisAngle at 90.
    thisAngle = math::clamp(drive->engineRpm() / 20.0f - 175.0f, -180.0f, 90.0f);
    if (Image* needle = CarUI.tachometerNeedle.get())
        needle->transform().setRotation(Quaternion::angleAxis(-thisAngle, Vector3::forward()));
    if (Image* bar = CarUI.barShiftGUI.get())
        bar->transform().setLocalScale({drive->boostCharge() / 100.0f, 1.0f, 1.0f});
}

// A driver's reset, after every driver of the frame had its say: taken back whether or not the lock let it act.
void VehicleCamera::onLateFrame() {
    DriveController* d = liveController();
    if (!d || !d->input.resetAsked) return;
    d->input.resetAsked = false;
    RestCar();
}

// The pointer leads into the controller component, so fetch it again for each use rather than
// keeping it past the car's life.
DriveInput* VehicleCamera::driveInput() const {
    DriveController* d = liveController();
    return d ? &d->input : nullptr;
}

// ---------------------------------------------------------------- relays

void VehicleCamera::CarAccelForward(float amount) {
    if (DriveController* d = liveController()) d->input.throttleForward = amount;
}

void VehicleCamera::CarAccelBack(float amount) {
    if (DriveController* d = liveController()) d->input.throttleReverse = amount;
}

void VehicleCamera::CarSteer(float amount) {
    if (DriveController* d = liveController()) d->input.steerInput = amount;
}

void VehicleCamera::CarHandBrake(bool HBrakeing) {
    if (DriveController* d = liveController()) d->input.handBrakeHeld = HBrakeing;
}

void VehicleCamera::CarShift(bool Shifting) {
    // Shifting feeds the boost, not the gearbox.
    if (DriveController* d = liveController()) d->input.boostHeld = Shifting;
}

// With a far chase the chase view comes twice, near then far, before the view points.
void VehicleCamera::CameraSwitch() {
    if (!target) return;
    // With a far distance and two view points the order is near, far, point 1, point 2, near. With
    // no view points Switch goes to 1 and straight back to 0.
    if (Switch == 0 && !farChase && farDistance > 0.0f) {
        farChase = true;
    } else {
        farChase = false;
        ++Switch;
        if (Switch > static_cast<int>(cameraSwitchView().size())) Switch = 0;
    }
    // View points after the first also read as Bonnet, which was stored on reaching Switch 1, so
    // they need no write.
    if (Switch <= 1) camera_view::store(ProgressKeys::store(world()), view());
}

CameraView VehicleCamera::view() const {
    if (Switch != 0) return CameraView::Bonnet;
    return farChase ? CameraView::FarChase : CameraView::NearChase;
}

void VehicleCamera::showView(CameraView wanted) {
    farChase = wanted == CameraView::FarChase && farDistance > 0.0f;
    Switch = wanted == CameraView::Bonnet && !cameraSwitchView().empty() ? 1 : 0;
}

// The lock starts only once a reset has been applied, so a call without a car or body does not use
// it up.
void VehicleCamera::RestCar() {
    if (restTime != 0.0f) return;
    RigidBody* body = myRigidbody.get();
    if (!body || !target) return;
    body->addForce(Vector3::up() * kResetForce, ForceMode::Force);
    // Pitch and roll are dropped to set the car upright; the heading is taken from the camera, not
    // from the car.
    body->setRotation(Quaternion::euler(0.0f, transform().eulerAngles().y, 0.0f));
    restTime = kResetLockSeconds;
}

// Reached through the delayed invoke in onFirstFrame; banner_hide is static, so setting it reaches
// beyond this camera.
void VehicleCamera::Show_Race_Info_Panel() {
    AdsController::banner_hide = 1;
    setShown(Race_info_Panel, true);
}

void VehicleCamera::Hide_Race_Info_Panel_okbtn() {
    AdsController::hideBannerAndAskInterstitial();
    setShown(Race_info_Panel, false);
}

// The spawned car's light bar, when it has one; other cars have nothing to switch.
void VehicleCamera::PoliceLightSwitch() {
    // The lights are looked up at each press, so no handle to them has to be kept.
    if (GameObject* car = target.get())
        if (PoliceLights* lights = car->getComponent<PoliceLights>()) lights->Switch();
}
