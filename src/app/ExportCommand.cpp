/*
 * Exports a scene file as a mesh file from the command line. The arguments fill one Options value,
 * whose two halves steer different stages: what is gathered from the loaded world, and how it is
 * written. The stages report failure by throwing, and runExportCommand turns that into one line on
 * stderr and exit code 1.
 */
#include "app/ExportCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>

#include "app/CommandScene.h"
#include "app/TrackExport.h"
#include "engine/assets/MeshFiles.h"
#include "platform/World.h"

namespace {

namespace fs = std::filesystem;

using Failure = kb::app::CommandFailure;

// The output's folder must exist and be a folder; the writers replace files in it and nowhere else.
void checkOutput(const fs::path& out) {
    // A bare name such as road.glb has an empty parent path, which is_directory would not accept,
    // so the current folder stands in for it.
    const fs::path folder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw Failure(out.string() + ": no such folder " + folder.string());
    if (fs::is_directory(out, ec)) throw Failure(out.string() + ": is a folder, expected a file name");
}

struct Options {
    kb::app::TrackExportOptions track;
    kb::MeshExportOptions files;
};

int exportScene(const fs::path& sceneFile, const fs::path& out, const fs::path& assets, const Options& options) {
    std::error_code ec;
    // loadCommandScene makes the same test, but here it comes before the World is built, so a
    // mistyped path fails early. The output is checked early for the same reason, before any
    // loading work.
    if (!fs::is_regular_file(sceneFile, ec)) throw Failure(sceneFile.string() + ": no such scene file");
    checkOutput(out);
    kb::World world(assets);
    kb::app::loadCommandScene(world, sceneFile);
    // The world has already run its first frame by now, which the gathering depends on: lofted
    // roads have no meshes before it.
    const kb::MeshScene scene = kb::app::trackScene(world, options.track);
    std::vector<fs::path> files;
    kb::MeshFileCounts counts;
    try {
        files = kb::saveMeshScene(scene, out, options.files, &counts);
    } catch (const std::exception& e) {
        throw Failure(e.what());
    }
    // Printed only after saving has returned, so a summary on stdout means the files were written.
    std::cout << kb::app::exportSummary(files, counts) << "\n";
    return 0;
}

}  // namespace

int runExportCommand(int argc, char** argv) {
    CLI::App app{
        "Write every mesh a scene draws (roads, rails, terrain, props, start and finish) as one file: a node tree\n"
        "with the objects' names and transforms, and their materials and textures. .glb embeds the textures;\n"
        ".gltf and .obj (with its .mtl) write them beside the file as <name>_<texture>. Existing files are\n"
        "replaced; nothing is written outside the output's folder. Nodes carry the game's meaning as extras\n"
        "(docs/exports.md), with the colliders, the roads' curves, the sun and the camera.",
        "kerbstone export"};
    std::string scene, out, assets;
    Options options;
    bool noColliders = false;
    app.add_option("scene", scene, "Scene file")->required();
    app.add_option("--out", out, "File to write: .glb, .gltf or .obj (its folder must exist)")->required();
    app.add_option("--assets", assets, "Asset folder (default: the one the game was built with)");
    app.add_flag("--no-colliders", noColliders, "Leave out the collider nodes (\"NAME-col\")");
    // The exclamation mark is CLI11's notation for a negated flag: --no-curves stores false in the
    // same variable.
    app.add_flag("--curves,!--no-curves", options.track.curves,
                 "Each spline's control points and sampled centreline (default: on)");
    app.add_flag("--external", options.files.external,
                 "glTF: the buffer (.gltf) and the textures as files beside the output");
    app.add_flag("--quantize", options.files.quantize,
                 "glTF: positions, normals, tangents and uv as 16-bit integers where they stay within 1e-4");
    // A set value ends the command, even when it is 0 after a request for help.
    if (const std::optional<int> exit = kb::app::parseCommandLine(app, argc, argv, "kerbstone export")) return *exit;
    // The flag is worded in the negative and starts false, so colliders are exported unless it is
    // given.
    options.track.colliders = !noColliders;
    try {
        return exportScene(scene, out, assets, options);
    } catch (const std::exception& e) {
        std::cerr << "kerbstone export: " << e.what() << "\n";
    }
    // Reached only after a failure was caught, since success returns from inside the try block.
    return 1;
}
