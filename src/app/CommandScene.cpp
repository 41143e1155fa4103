#include "app/CommandScene.h"

#include "platform/World.h"

namespace kb::app {

void loadCommandScene(World& world, const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw CommandFailure(file.string() + ": no such scene file");
    try {
        world.loadSceneFile(file);
        world.step();
    } catch (const SceneFileError& e) {
        throw CommandFailure(e.what());
    } catch (const std::exception& e) {
        throw CommandFailure(file.string() + ": " + e.what());
    }
}

}  // namespace kb::app
