#include "engine/ads/AdNetworkPump.h"

#include "engine/ads/SimulatedAdNetwork.h"

namespace kb::engine {

void AdNetworkPump::endFrame() {
    auto* network = world_.service<SimulatedAdNetwork>();
    if (!network) return;
    network->setScreenSize(world_.input().screenSize());
    network->advance(world_.time().deltaTime());
    network->deliverEvents();
}

namespace {
void installSimulatedAdNetwork(World& world) {
    if (!world.service<AdSdk>()) SimulatedAdNetwork::install(world);
}
}  // namespace
KB_REGISTER_WORLD_SETUP(installSimulatedAdNetwork)

}  // namespace kb::engine
