#pragma once
// The best run's ghost: a translucent copy of the car that drove it (`carTemplates`, display models without
// bodies or colliders, in car index order) that follows the recorded path on the level's clock, so the player
// races it from the green light. It touches nothing, casts no shadow, and leaves a moment after its own finish.
// It shows while the player's choice says so (BestRun::ghostShown), and not at all without a best run.
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/TypeRegistry.h"
#include "platform/math/Color.h"

class LevelTimer;
class RunRecorder;

class GhostCar : public kb::Component {
public:
    kb::Handle<RunRecorder> recorder;
    kb::Handle<LevelTimer> timer;
    std::vector<kb::TemplatePtr> carTemplates;
    kb::Color tint{0.55f, 0.85f, 1.0f, 0.38f};

    static constexpr float kLingerSeconds = 1.0f;

    // The ghost's object while it shows, or none.
    kb::GameObject* ghost() const { return ghost_.get(); }
    // The player's choice changed (the settings): shows or hides it at once.
    void setShown(bool shown);
    static GhostCar* of(kb::World& world);

    void onFirstFrame() override;
    void onLateFrame() override;
    static void describe(kb::TypeBuilder<GhostCar>& t);

private:
    bool onGrid() const;
    void spawn();
    void makeGhostly(kb::GameObject& object);
    kb::Handle<kb::GameObject> ghost_;
    bool shown_ = true;
    bool spawned_ = false;
};
