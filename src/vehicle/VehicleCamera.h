#pragma once
// The level's follow camera. At level start it records the level, spawns the chosen car at the start point
// and opens the race-information panel a second later. Each frame it follows the car (a smoothed chase view
// or one of the car's view points), widens the field of view with speed, keeps out of the scenery on the
// line-of-sight layers and refreshes the dashboard. A scene with a far chase (`farDistance` above 0) has one more
// view after the chase: the same chase from further back and higher; the player's view (CameraView) is kept in
// the store, taken at level start and kept again at each switch. The on-screen controls reach the car's DriveInput
// through its relays; a reset a driver asks for there is honoured after the frame's updates.
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/DriveController.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/RigidBody.h"
#include "platform/SceneLoad.h"
#include "platform/Template.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "vehicle/CameraView.h"

// The dashboard widgets.
struct CarUIClass {
    kb::Handle<kb::Image> tachometerNeedle;  // turned about the screen normal
    kb::Handle<kb::Image> barShiftGUI;       // boost bar, scaled horizontally
    kb::Handle<kb::Text> speedText;
    kb::Handle<kb::Text> GearText;  // its colour changes with the gear

    static void describeFields(kb::FieldList<CarUIClass>& f) {
        f.field("tachometerNeedle", &CarUIClass::tachometerNeedle)
            .field("barShiftGUI", &CarUIClass::barShiftGUI)
            .field("speedText", &CarUIClass::speedText)
            .field("GearText", &CarUIClass::GearText);
    }
};

class VehicleCamera : public kb::Component {
public:
    // --- scene settings ---
    kb::Handle<kb::GameObject> Race_info_Panel;
    kb::Handle<kb::GameObject> StartPoint;
    // One template per car, in car index order.
    std::vector<kb::TemplatePtr> Car_prefab;
    float smooth = 0.3f;            // seconds of the chase rotation's smoothing
    float distance = 5.0f;          // preferred distance behind the pivot
    float height = 1.0f;            // pivot above the car's origin, along world up
    float Angle = 20.0f;            // degrees the chase view looks down on the car
    float farDistance = 0.0f;       // the far chase's distance behind the pivot; 0: no far chase
    float farHeight = 2.0f;         // the far chase's pivot above the car's origin
    kb::LayerMask lineOfSightMask;  // colliders on these layers block the view
    CarUIClass CarUI;

    // --- run-time state ---
    kb::Handle<kb::GameObject> target;  // the spawned car
    float yVelocity = 0.0f;
    float xVelocity = 0.0f;
    int Switch = 0;         // 0 chase view; k >= 1 view point k - 1
    bool farChase = false;  // with Switch 0: the far chase
    int gearst = 0;
    float thisAngle = -150.0f;
    float restTime = 0.0f;  // lock of the reset; 0 when a reset is available
    kb::Handle<kb::RigidBody> myRigidbody;
    kb::Handle<kb::DriveController> carScript;

    // The spawned car's own list of view points (shared, so later changes to it show); empty without a car.
    const std::vector<kb::Handle<kb::GameObject>>& cameraSwitchView() const;

    // The view shown, as the settings name it: the first of a car's view points is its bonnet (later ones count
    // as the bonnet too).
    CameraView view() const;
    // Shows `view`; one the scene or the car lacks (no far chase, no view point) shows the near chase.
    void showView(CameraView view);

    // The spawned car's controls, which every driver fills (DriveInput); null before a car exists.
    kb::DriveInput* driveInput() const;

    // --- relays of the on-screen controls into the car's DriveInput; none acts before a car exists ---
    void CarAccelForward(float amount);
    void CarAccelBack(float amount);
    void CarSteer(float amount);
    void CarHandBrake(bool HBrakeing);
    void CarShift(bool Shifting);
    void CameraSwitch();
    void RestCar();
    void Show_Race_Info_Panel();
    void Hide_Race_Info_Panel_okbtn();
    void ShowCarUI();
    void PoliceLightSwitch();

    // Distance from `pivot` along `back` at which the view is blocked (`distance` when nothing blocks it).
    float lineOfSightDistance(const kb::Vector3& pivot, const kb::Vector3& back) const;

    void onFirstFrame() override;
    void onFrame() override;
    void onLateFrame() override;
    static void describe(kb::TypeBuilder<VehicleCamera>& t);

private:
    void spawnCar();
    void followViewPoint(kb::GameObject& point, float dt);
    void followChase(kb::GameObject& car, float dt);
    kb::DriveController* liveController() const { return carScript.get(); }
    float chaseDistance() const { return farChase ? farDistance : distance; }

    kb::Handle<kb::DriveController> viewSource_;  // whose viewPoints list cameraSwitchView shows
    std::shared_ptr<kb::SceneLoad> reload_;
};
