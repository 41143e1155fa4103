#include "app/ExportCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>

#include "app/CommandScene.h"
#include "engine/assets/MeshFiles.h"
#include "engine/editor/MeshExport.h"
#include "platform/World.h"

namespace {

namespace fs = std::filesystem;

using Failure = kb::app::CommandFailure;

// The output's folder must exist and be a folder; the writers replace files in it and nowhere else.
void checkOutput(const fs::path& out) {
    const fs::path folder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw Failure(out.string() + ": no such folder " + folder.string());
    if (fs::is_directory(out, ec)) throw Failure(out.string() + ": is a folder, expected a file name");
}

std::string summary(const kb::MeshScene& scene, const std::vector<fs::path>& files) {
    std::size_t drawing = 0, triangles = 0;
    std::set<const kb::Mesh*> meshes;
    for (const kb::MeshSceneNode& n : scene.nodes) {
        if (!n.mesh) continue;
        ++drawing;
        triangles += static_cast<std::size_t>(n.mesh->triangleCount());
        meshes.insert(n.mesh.get());
    }
    std::string s = "Wrote " + files.front().string() + ": " + std::to_string(scene.nodes.size()) + " nodes (" +
                    std::to_string(drawing) + " drawing " + std::to_string(meshes.size()) + " meshes), " +
                    std::to_string(triangles) + " triangles, " + std::to_string(scene.materials.size()) + " materials";
    for (std::size_t i = 1; i < files.size(); ++i)
        s += (i == 1 ? "; beside it: " : ", ") + files[i].filename().string();
    return s;
}

int exportScene(const fs::path& sceneFile, const fs::path& out, const fs::path& assets) {
    std::error_code ec;
    if (!fs::is_regular_file(sceneFile, ec)) throw Failure(sceneFile.string() + ": no such scene file");
    checkOutput(out);
    kb::World world(assets);
    kb::app::loadCommandScene(world, sceneFile);
    const kb::MeshScene scene = kb::editor::drawnMeshScene(world);
    std::vector<fs::path> files;
    try {
        files = kb::saveMeshScene(scene, out);
    } catch (const std::exception& e) {
        throw Failure(e.what());
    }
    std::cout << summary(scene, files) << "\n";
    return 0;
}

}  // namespace

int runExportCommand(int argc, char** argv) {
    CLI::App app{
        "Write every mesh a scene draws (roads, rails, terrain, props, start and finish) as one file: a node tree\n"
        "with the objects' names and transforms, and their materials and textures. .glb embeds the textures;\n"
        ".gltf and .obj (with its .mtl) write them beside the file as <name>_<texture>. Existing files are\n"
        "replaced; nothing is written outside the output's folder.",
        "kerbstone export"};
    std::string scene, out, assets;
    app.add_option("scene", scene, "Scene file")->required();
    app.add_option("--out", out, "File to write: .glb, .gltf or .obj (its folder must exist)")->required();
    app.add_option("--assets", assets, "Asset folder (default: the one the game was built with)");
    if (const std::optional<int> exit = kb::app::parseCommandLine(app, argc, argv, "kerbstone export")) return *exit;
    try {
        return exportScene(scene, out, assets);
    } catch (const std::exception& e) {
        std::cerr << "kerbstone export: " << e.what() << "\n";
    }
    return 1;
}
