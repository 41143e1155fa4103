#pragma once
// Drives the level's car from the keyboard and game controllers, into the car's DriveInput, by the
// player's bindings (InputBindings): the "Vertical" and "Horizontal" axes (bound keys, arrows, left stick), the
// triggers, the bound buttons for throttle, reverse, steering, hand brake and boost, and the bound reset and view
// actions (G and C act through the camera itself). Nothing is relayed before the start or while paused; past
// the finish it lets go and holds the hand brake. The lights action and `lightsButton` (shown only for a car
// with a light bar) work the car's police lights.
#include "platform/Component.h"
#include "platform/DriveInput.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

class VehicleCamera;
class LevelTimer;

class KeyboardDriving : public kb::Component {
public:
    kb::Handle<kb::GameObject> lightsButton;

    void onFrame() override;
    static void describe(kb::TypeBuilder<KeyboardDriving>& t);

    // What the keys and the pad ask for this frame, by the player's bindings (G resets through the camera).
    kb::DriveInput readControls() const;

private:
    void releaseAtFinish(kb::DriveInput& car);
    void actions(VehicleCamera& camera);
    void writeChanges(const kb::DriveInput& want, kb::DriveInput& car);
    kb::Handle<VehicleCamera> camera_;
    kb::Handle<LevelTimer> timer_;
    kb::Handle<kb::GameObject> controls_;  // the finish's Hide_Ui
    bool released_ = false;
    kb::DriveInput sent_;  // what it wrote last
};
