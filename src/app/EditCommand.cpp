#include "app/EditCommand.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "app/OptionChecks.h"
#include "engine/editor/EditMode.h"
#include "engine/editor/SplineAccess.h"
#include "spline/SplineFormer.h"
#include "spline/SplineNode.h"

int runEditCommand(int argc, char** argv) {
    CLI::App app{
        "Edit a scene file in a window: move spline nodes with the mouse and watch the road, its collider\n"
        "and its waypoints rebuild; Ctrl+S saves the scene, X exports the lofted meshes (.glb and .obj).\n"
        "Mouse: right-drag orbit, middle-drag pan, wheel zoom; left-click selects a node, left-drag moves\n"
        "it (Shift: along the ground). Keys: W A S D Q E fly, N add a node after the selected one,\n"
        "Delete remove it, F frame it.",
        "kerbstone edit"};
    kb::editor::EditOptions o;
    std::string scene, assets, exportDir, input;
    app.add_option("scene", scene, "Scene file to edit (Ctrl+S writes it back)")->required();
    app.add_option("--select", o.select, "Id or name of a node object to select at the start");
    app.add_option("--input", input, "Scripted input file (JSON events by frame, as for --headless runs)");
    app.add_option("--export-dir", exportDir,
                   "Folder that relative export folders are taken under (default: the current folder)");
    app.add_option("--assets", assets, "Asset folder (default: the one the game was built with)");
    app.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file (needs --frames)");
    app.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    app.add_option("--frame-time", o.frameTime, "Game time per frame for screenshots (default 1/60)")
        ->check(kb::app::frameTimeCheck());
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    o.scene = scene;
    o.assetRoot = assets;
    o.exportRoot = exportDir;
    o.input = input;
    return kb::editor::runEditor(o, std::make_unique<kb::editor::SplineAccessFor<SplineFormer, SplineNode>>());
}
