#pragma once
// What the commands that work on a scene file (export, spline) share: their command line, their failure and the
// scene they load.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace kb {
class World;
struct MeshFileCounts;
}  // namespace kb

namespace kb::app {

// Parses the command line. On a request for help, the help printed and its exit code; on a bad command line,
// one line "NAME: what is wrong" on stderr and a failing exit code; otherwise nothing.
std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv, std::string_view name);

// A command's failure, with the one line that explains it.
struct CommandFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Loads the scene file into `world` and runs its first frame (splines loft then). A missing file, one the scene
// reader refuses or one whose first frame throws is a CommandFailure naming the file.
void loadCommandScene(World& world, const std::filesystem::path& file);

// The one line an export prints: the file written, what it holds as a reader counts it, and the files beside it.
std::string exportSummary(const std::vector<std::filesystem::path>& files, const MeshFileCounts& counts);

}  // namespace kb::app
