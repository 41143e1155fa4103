/*
 * Builds a world in dependency order: asset root first, then the build list found under it, then
 * the player's stores.
 */
#include "engine/core/Session.h"

#include "engine/core/SceneLoader.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "platform/PlayerTracks.h"
#include "platform/PreferenceStore.h"

namespace kb::engine {

std::unique_ptr<World> openSession(const SessionOptions& options) {
    auto world = std::make_unique<World>(options.assetRoot);
    // Asks the world for the root, because options.assetRoot may be empty and the world then picks
    // its default folder.
    world->setBuild(readBuildFile(world->assetRoot() / "build.json"));
    const std::filesystem::path dir = dataDirOrDefault(options.dataDir);
    std::shared_ptr<PreferenceStore> store = openPlayerStore(dir);
    world->setService<PreferenceStore>(store);
    world->setService<PlayerTracks>(std::make_shared<PlayerTracks>(dir / "tracks"));
    world->setPlaying(options.playing);
    return world;
}

}  // namespace kb::engine
