#pragma once
// A game session: the world with the player's preference store and the build of assets/build.json.
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/World.h"

namespace kb::engine {

struct SessionOptions {
    std::filesystem::path assetRoot;               // empty: the assets the game was built with
    std::optional<std::filesystem::path> dataDir;  // empty: $XDG_DATA_HOME/kerbstone
    bool playing = true;
};

// Throws std::runtime_error (naming the file) when the build file or data folder cannot be used.
std::unique_ptr<World> openSession(const SessionOptions& options);

}  // namespace kb::engine
