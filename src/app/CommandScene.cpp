/*
 * Gives the scene commands their shared steps: parsing arguments, loading a scene and wording the
 * result. Parsing hands back an exit code when the command should stop and nothing when it should
 * go on, while loading reports trouble by throwing CommandFailure for the caller to print.
 */
#include "app/CommandScene.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/assets/MeshScene.h"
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
        // A parse error that carries code 0 still has to fail, so it becomes 2.
        return e.get_exit_code() != 0 ? e.get_exit_code() : 2;
    }
    return std::nullopt;
}

void loadCommandScene(World& world, const std::filesystem::path& file) {
    std::error_code ec;
    // With the error code overload, a path that can't be examined counts as missing instead of
    // throwing a different exception type.
    if (!std::filesystem::is_regular_file(file, ec)) throw CommandFailure(file.string() + ": no such scene file");
    try {
        world.loadSceneFile(file);
        world.step();
    } catch (const SceneFileError& e) {
        // The reader's message passes through unchanged; other exceptions get the file name put in
        // front below.
        throw CommandFailure(e.what());
    } catch (const std::exception& e) {
        throw CommandFailure(file.string() + ": " + e.what());
    }
}

std::string exportSummary(const std::vector<std::filesystem::path>& files, const MeshFileCounts& c) {
    auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    // The list must hold at least the main file, since front() on an empty vector is undefined.
    std::string s = "Wrote " + files.front().string() + ": " + count(c.nodes, "node", "nodes") + " (" +
                    std::to_string(c.drawing) + " drawing), " + count(c.meshes, "mesh", "meshes") + ", " +
                    count(c.triangles, "triangle", "triangles") + ", " + count(c.materials, "material", "materials") +
                    ", " + count(c.textures, "texture", "textures");
    if (c.lines) s += ", " + count(c.lines, "line", "lines");
    if (c.lights) s += ", " + count(c.lights, "light", "lights");
    if (c.cameras) s += ", " + count(c.cameras, "camera", "cameras");
    // Files a.gltf, a.bin and a_road.png end the line with "; beside it: a.bin, a_road.png".
    for (std::size_t i = 1; i < files.size(); ++i)
        s += (i == 1 ? "; beside it: " : ", ") + files[i].filename().string();
    return s;
}

}  // namespace kb::app
