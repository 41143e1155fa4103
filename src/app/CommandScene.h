#pragma once
// What the commands that work on a scene file (export, spline) share: their failure and the scene they load.
#include <filesystem>
#include <stdexcept>

namespace kb {
class World;
}

namespace kb::app {

// A command's failure, with the one line that explains it.
struct CommandFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Loads the scene file into `world` and runs its first frame (splines loft then). A missing file, one the scene
// reader refuses or one whose first frame throws is a CommandFailure naming the file.
void loadCommandScene(World& world, const std::filesystem::path& file);

}  // namespace kb::app
