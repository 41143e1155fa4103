/*
 * Turns the arguments of the edit command into EditOptions and hands them to the editor. Some
 * options are parsed straight into that struct, others into local strings that are copied over
 * once parsing has succeeded. Bad arguments or an unusable data folder end the command before the
 * editor starts.
 */
#include "app/EditCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

#include "app/OptionChecks.h"
#include "editor/EditMode.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "platform/PlayerTracks.h"

int runEditCommand(int argc, char** argv) {
    CLI::App app{
        "Edit a scene file in a window: move spline nodes and their tangent handles with the mouse and watch\n"
        "the road, its collider and its waypoints rebuild; Ctrl+S saves the scene, X exports the lofted\n"
        "meshes (.glb and .obj). Mouse: right-drag orbit, middle-drag pan, wheel or pinch zoom; left-click\n"
        "selects a node, left-drag moves it (Shift: along the ground; X, Y or Z: along that axis),\n"
        "Ctrl+click on a curve splits its segment. Keys: W A S D Q E fly, T top view, G grid snapping,\n"
        "N add a node after the selected one, Delete remove it, F frame it, Ctrl+Z undo, Ctrl+Shift+Z or\n"
        "Ctrl+Y redo, F5 test drive (Shift+F5 from the camera; Esc returns).",
        "kerbstone edit"};
    kb::editor::EditOptions o;
    std::string scene, assets, exportDir, input;
    std::string newTrack, dataDir;
    app.add_option("scene", scene, "Scene file to edit (Ctrl+S writes it back)");
    // excludes makes the parser refuse a scene file together with --new; the check after parsing
    // refuses having neither.
    app.add_option("--new", newTrack,
                   "Make a new track of your own by this name (ground, a road, the start and the finish) in the data "
                   "folder's tracks/ and edit it; play it from the level choice's MY TRACKS")
        ->excludes("scene");
    app.add_option("--data-dir", dataDir,
                   "Data folder whose tracks/ holds your tracks (default $XDG_DATA_HOME/kerbstone)");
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
        // CLI11 raises a request for help as a ParseError too, so this one handler prints either
        // the help, with code 0, or the error, with a failing code.
        return app.exit(e);
    }
    if (scene.empty() && newTrack.empty()) {
        std::cerr << "kerbstone edit: name a scene file to edit, or --new NAME for a new track\n";
        // Code 2 marks a wrong command line, as against 1 for a data folder that can't be used.
        return 2;
    }
    try {
        // An empty --data-dir is passed as nullopt, which selects the default folder; with /tmp/d
        // the tracks are in /tmp/d/tracks. This runs for an ordinary scene file as well, so a
        // failure here stops that edit too.
        const kb::PlayerTracks tracks(
            kb::engine::dataDirOrDefault(dataDir.empty() ? std::nullopt
                                                         : std::optional<std::filesystem::path>(dataDir)) /
            "tracks");
        o.tracksFolder = tracks.folder();
    } catch (const std::exception& e) {
        std::cerr << "kerbstone edit: " << e.what() << "\n";
        return 1;
    }
    // One of scene and newTrack is empty at this point, and that tells the editor which kind of
    // edit was asked for.
    o.scene = scene;
    o.newTrack = newTrack;
    o.assetRoot = assets;
    o.exportRoot = exportDir;
    o.input = input;
    return kb::editor::runEditor(o);
}
