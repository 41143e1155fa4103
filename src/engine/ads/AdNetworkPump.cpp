#include "engine/ads/AdNetworkPump.h"

#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/ui/UiSystem.h"

namespace kb::engine {

bool AdNetworkPump::closePressed(const Input& in) {
    for (Key k : {Key::Escape, Key::Return, Key::Space})
        if (in.keyDown(k)) return true;
    for (PadButton b : {PadButton::B, PadButton::A, PadButton::Start})
        if (in.padButtonDown(b)) return true;
    return false;
}

void AdNetworkPump::beginFrame() {
    auto* network = world_.service<SimulatedAdNetwork>();
    if (!network) return;
    Input& in = world_.input();
    const bool fullScreen = network->fullScreenAd().has_value();
    // The window's input has asked already; presses from elsewhere (a scripted run) are asked here.
    in.takePresses([network](Vector2 p) { return network->pointerPressed(p); });
    if (fullScreen) {
        if (closePressed(in)) network->closeFullScreenAd();
        in.withholdFrame();
    }
    // This frame has no game time already; its hooks see at once whether an ad is still there.
    world_.time().holdForOverlay(network->fullScreenAd().has_value());
}

void AdNetworkPump::endFrame() {
    auto* network = world_.service<SimulatedAdNetwork>();
    if (!network) return;
    network->setScreenSize(world_.input().screenSize());
    const UiSystem* ui = UiSystem::of(world_);
    network->setPixelsPerPoint(world_.input().pixelsPerPoint(), ui ? ui->safeRect() : Rect{});
    // A video plays on whether or not game time runs.
    network->advance(world_.time().unscaledDeltaTime());
    network->deliverEvents();
    world_.time().holdForOverlay(network->fullScreenAd().has_value());
}

namespace {
void installSimulatedAdNetwork(World& world) {
    if (!world.service<AdSdk>()) SimulatedAdNetwork::install(world);
}
}  // namespace
KB_REGISTER_WORLD_SETUP(installSimulatedAdNetwork)

}  // namespace kb::engine
