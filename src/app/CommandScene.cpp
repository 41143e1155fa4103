#include "app/CommandScene.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "platform/World.h"

namespace kb::app {

std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv, std::string_view name) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return e.get_exit_code() != 0 ? e.get_exit_code() : 2;
    }
    return std::nullopt;
}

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
