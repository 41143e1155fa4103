#pragma once
// Drives the world's SimulatedAdNetwork from the frame loop: screen size, countdowns, event delivery. Every
// world gets a simulated network with its pump unless an ad SDK is already installed.
#include "platform/World.h"

namespace kb::engine {

class AdNetworkPump final : public WorldSystem {
public:
    explicit AdNetworkPump(World& world) : world_(world) {}
    void endFrame() override;

private:
    World& world_;
};

}  // namespace kb::engine
