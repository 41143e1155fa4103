#pragma once
// Moves its object along its own forward axis at a constant 15 units per second.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

class Move_Car : public kb::Component {
public:
    static constexpr float kSpeed = 15.0f;
    void onFrame() override;
};
