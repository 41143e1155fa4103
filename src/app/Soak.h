#pragma once
// The soak run: `kerbstone --headless --soak FRAMES` cycles through every scene of the build, loading and
// leaving each, with the autopilot driving the levels and scripted presses on the menus' and finish panels'
// buttons. After each scene change it counts what is left: objects (of the scene and of the kept-alive
// objects), routines, delayed calls, the coin pool and the ads; resident memory is read after the first cycle
// (the warm-up) and at the end. It exits with 1 when something grows from visit to visit.
#include <string>

#include "app/Modes.h"

namespace CLI {
class App;
}

namespace kb::app {

struct SoakOptions {
    long long frames = -1;        // -1: no soak run
    long long sceneFrames = 0;    // frames a visit may take before the soak leaves; 0: 3600 for a level, 600 others
    std::string traceWrites;      // a file that gets one line per completed progress write
    long long rssLimitKb = 1024;  // allowed growth of resident memory after the warm-up
};

// Adds --soak and its options to the command line.
void addSoakOptions(CLI::App& app, SoakOptions& soak);
int runSoak(const RunOptions& options, const SoakOptions& soak);

}  // namespace kb::app
