#pragma once
// The first-run tutorial on level 1: once the race is on, five short steps (steer, throttle, brake, boost, reset),
// each shown for the device the player last used (its keys as key caps, its pad buttons as glyphs, or rings round
// the on-screen controls) and done when the car's DriveInput shows it (the reset: when the car was reset), so
// every device passes the same way. SKIP (or Tab, or the pad's B while no action is bound to them) ends it. Once
// done or skipped it never returns: "Tutorial_Done" = "1" in the store. A run that ends midway shows it again
// next time, from the start.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace kb {
class PreferenceStore;
}
class LevelTimer;
class VehicleCamera;

enum class TutorialStep { Steer, Throttle, Brake, Boost, Reset, Count };

class FirstRunTutorial : public kb::Component {
public:
    kb::Handle<kb::GameObject> panel;  // shown while a step waits
    kb::Handle<kb::Text> stepText;     // "STEP 2 OF 5"
    kb::Handle<kb::Text> prompt;
    kb::Handle<kb::Text> skipHint;
    // Two badges (key caps or pad glyphs) with their labels.
    std::vector<kb::Handle<kb::Image>> badges;
    std::vector<kb::Handle<kb::Text>> badgeLabels;
    // Rings round the on-screen controls: steer left, steer right, accelerate, brake, boost, reset.
    std::vector<kb::Handle<kb::GameObject>> rings;

    static constexpr const char* kDoneKey = "Tutorial_Done";
    static bool done(kb::PreferenceStore& store);

    void Skip();
    TutorialStep step() const { return step_; }
    bool finished() const { return finished_; }

    void onFirstFrame() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<FirstRunTutorial>& t);

private:
    bool stepDone(const VehicleCamera& camera) const;
    bool skipPressed();
    void show(kb::InputDevice device);
    void showRings(kb::InputDevice device);
    void finish();
    void setShown(bool shown);

    kb::Handle<VehicleCamera> camera_;
    kb::Handle<LevelTimer> timer_;
    TutorialStep step_ = TutorialStep::Steer;
    bool finished_ = false;
    float praise_ = 0.0f;  // seconds left of "Good!" before the next step
};
