// kerbstone: the game, its headless runner and the toolkit's command-line tools.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "app/EditCommand.h"
#include "app/ExportCommand.h"
#include "app/Modes.h"
#include "app/OptionChecks.h"
#include "app/Soak.h"
#include "app/SplineCommand.h"

// Picks the mode. The three tools are recognised by the first argument alone, before the game's
// parser is built, because they take arguments of their own. So `kerbstone --headless spline` goes
// to the game's parser, not to the spline tools.
int main(int argc, char** argv) {
    // Drops the program name so the tool's own name becomes `argv[0]`: `kerbstone spline loft
    // a.json` passes 3 arguments starting with "spline".
    if (argc > 1 && std::strcmp(argv[1], "spline") == 0) return runSplineCommand(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "edit") == 0) return runEditCommand(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "export") == 0) return runExportCommand(argc - 1, argv + 1);
    CLI::App app{
        "Kerbstone: a driving game with the Curvewright spline road toolkit.\n"
        "Modes:\n"
        "  kerbstone                              play (opens a window at the home garage)\n"
        "  kerbstone --headless --scene N --frames M [--input FILE] [--data-dir D]\n"
        "                                         run a scene with no window, printing the log\n"
        "  kerbstone [--headless] --track FILE    play a track of your own (kerbstone edit --new NAME)\n"
        "  kerbstone spline loft|sample|waypoints SCENE.json ...\n"
        "                                         Curvewright tools (kerbstone spline --help)\n"
        "  kerbstone edit SCENE.json              edit a scene in a window: move spline nodes, save,\n"
        "                                         export lofted meshes (kerbstone edit --help)\n"
        "  kerbstone export SCENE.json --out FILE.glb|.gltf|.obj\n"
        "                                         every mesh of a scene with its materials, as one file\n"
        "                                         (kerbstone export --help)\n"};
    // The parser writes straight into these fields, so this must outlive `app.parse`. An option
    // that is not given leaves its field's default in place.
    kb::app::RunOptions opts;
    app.add_flag("--headless", opts.headless, "Run without a window, at a fixed frame time");
    app.add_option("--scene", opts.scene, "Build index of the scene to start with")->check(CLI::NonNegativeNumber);
    // Giving both `--track` and `--scene` is a parse error, since each one chooses what to start.
    app.add_option("--track", opts.track, "A track file to play (made with `kerbstone edit --new NAME`)")
        ->excludes("--scene");
    app.add_option("--frames", opts.frames, "Number of frames to run (headless: required)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--input", opts.inputFile, "Scripted input file (JSON events by frame), headless or in a window");
    app.add_option("--data-dir", opts.dataDir, "Folder of the progress store (default $XDG_DATA_HOME/kerbstone)");
    app.add_option("--assets", opts.assetDir, "Asset folder (default: the one the game was built with)");
    app.add_option("--frame-time", opts.frameTime, "Headless frame time in seconds (default 1/60)")
        ->check(kb::app::frameTimeCheck());
    app.add_option("--seed", opts.seed, "Seed of the random numbers");
    app.add_option("--ads", opts.adSettings, "Simulated ad network settings, e.g. fill=0.8,latency=0.5");
    app.add_flag("--autopilot", opts.autopilot, "Drive the spawned car along the level's waypoints");
    app.add_option("--screenshot", opts.screenshot, "Write the last frame to this PNG file");
    app.add_option("--dump-layout", opts.layoutDump,
                   "Write the last frame's controls and texts (sizes in points, what covers them) to this JSON file");
    app.add_flag("--report", opts.report, "Print frame time statistics at the end (without --scene: of every scene)");
    // The check only tests the word and does not rewrite it: "HIGH" is accepted and stays "HIGH"
    // in `opts.quality`.
    app.add_option("--quality", opts.quality, "Graphics quality for this run: low, medium, high or auto")
        ->check(CLI::IsMember({"low", "medium", "high", "auto"}, CLI::ignore_case));
    // Its options must be added before `parse`, like those above.
    kb::app::SoakOptions soak;
    kb::app::addSoakOptions(app, soak);
    app.footer("Run `kerbstone spline --help` for the toolkit's commands.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for `--help`. `exit` prints the help or the error and returns the exit
        // code, 0 for help.
        return app.exit(e);
    }
    // Counts the option instead of looking at `opts.scene`, whose value cannot tell a default from
    // a given number. `--report` alone covers every scene, while `--report --scene 0` covers only
    // scene 0.
    opts.everyScene = opts.report && app.count("--scene") == 0;
    // Zero or more soak frames select the soak run, which takes the place of the normal one.
    if (soak.frames >= 0) return kb::app::runSoak(opts, soak);
    return kb::app::run(opts);
}
