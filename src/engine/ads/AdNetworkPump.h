#pragma once
// Drives the world's SimulatedAdNetwork from the frame loop: screen size, countdowns, event delivery. Every
// world gets a simulated network with its pump unless an ad SDK is already installed.
//
// The ads on screen come before the game: at the start of a frame a press on a banner or anywhere on a
// full-screen ad is taken from the game's input (a press on the close button closes the ad); while a full-screen
// ad shows, Escape, Return, Space and the pad's B, A and Start close it, no press of the frame reaches the game,
// and game time holds (physics, timers, delayed calls and routines wait) until the frame after it closes.
#include "platform/Input.h"
#include "platform/World.h"

namespace kb::engine {

class AdNetworkPump final : public WorldSystem {
public:
    explicit AdNetworkPump(World& world) : world_(world) {}
    void beginFrame() override;
    void endFrame() override;

    // The keys and pad buttons that close a full-screen ad.
    static bool closePressed(const Input& input);

private:
    World& world_;
};

}  // namespace kb::engine
