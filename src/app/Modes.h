#pragma once
// The ways the kerbstone program runs: headless scene runs and the windowed game.
#include <optional>
#include <string>

namespace kb {
class World;
}

namespace kb::app {

struct RunOptions {
    bool headless = false;
    int scene = 0;
    long long frames = -1;
    std::string inputFile, dataDir, assetDir, adSettings, screenshot, layoutDump;
    std::string track;  // a player's track file to play instead of a scene of the build
    double frameTime = 1.0 / 60.0;
    std::optional<unsigned> seed;
    bool autopilot = false;
    bool report = false;
    std::string quality;      // low, medium, high or auto: for this run only (empty: the stored setting)
    bool everyScene = false;  // with report: every scene of the build in turn, one report each
};

int run(const RunOptions& options);
// The status a run ends with: a failure once the world's store could not write the progress it held back
// (the store has said so), whatever `status` was.
int withProgressSaved(World& world, int status);
int runHeadless(const RunOptions& options);

}  // namespace kb::app
