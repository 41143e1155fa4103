#pragma once
// A demo car that drives forward on its own at 10 units per second and turns by the on-screen wheel's `axis`
// (the scene's first SteeringWheel, found before the first frame when none is set).
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

class SteeringWheel;

class CarExample : public kb::Component {
public:
    float rotate = 0.0f;  // accumulated heading, degrees
    kb::Handle<SteeringWheel> steeringWheel;

    static constexpr int kTargetFrameRate = 300;
    static constexpr float kSpeed = 10.0f;

    void onFirstFrame() override;
    void onPhysicsStep() override;
    static void describe(kb::TypeBuilder<CarExample>& t) { t.field("rotate", &CarExample::rotate); }
};
