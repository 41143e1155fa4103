// What a player sees on the terminal: the game's diagnostics ("banner_hide--------0" at every start, "Index
// Number next1" at each car switch) stay off stderr in a window and headless, unless KERBSTONE_LOG=debug asks
// for them; the same run with it set shows them, so the scripted car switch did happen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/KerbstoneProcess.h"
#include "tests/support/TestWorld.h"

namespace {

using kb::test::readBytes;
using kb::test::TempDir;

// Two clicks on the garage's next-car arrow (the right edge, halfway up, at 1280x720).
constexpr const char* kTwoCarSwitches = R"({"events": [
  {"frame": 40, "pointer": [1190, 360]}, {"frame": 41, "mouse": 0, "down": true}, {"frame": 43, "mouse": 0, "down": false},
  {"frame": 50, "mouse": 0, "down": true}, {"frame": 52, "mouse": 0, "down": false}]})";

bool windowsPossible(std::string& prefix) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return true;
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return false;
    prefix = "xvfb-run -a -s '-screen 0 1280x720x24' ";
    return true;
}

// Runs the program with its stderr alone in a file; gives that file's text.
std::string stderrOf(const std::string& prefix, const std::string& env, const std::vector<std::string>& args,
                     const TempDir& dir) {
    std::string cmd = env + " " + prefix + "'" + std::string(KB_KERBSTONE_EXE) + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    const std::string err = (dir / "stderr.txt").string();
    cmd += " > /dev/null 2> '" + err + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << readBytes(err);
    return readBytes(err);
}

TEST(QuietConsole, NoDiagnosticLineOnStderrInAWindowOrHeadless) {
    std::string prefix;
    const bool window = windowsPossible(prefix);
    TempDir dir;
    const std::string script = dir.write("switch.json", kTwoCarSwitches).string();
    struct Run {
        const char* what;
        bool inWindow;
        std::vector<std::string> args;
    };
    const std::string data = (dir / "data").string();
    const std::vector<Run> runs = {
        {"a window start and two car switches",
         true,
         {"--scene", "0", "--frames", "70", "--input", script, "--data-dir", data, "--ads", "latency=0"}},
        {"a level in a window",
         true,
         {"--scene", "9", "--frames", "90", "--autopilot", "--data-dir", data, "--ads", "latency=0"}},
        {"headless car switches",
         false,
         {"--headless", "--scene", "0", "--frames", "70", "--input", script, "--data-dir", data}},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        if (r.inWindow && !window) continue;
        const std::string pre = r.inWindow ? prefix : "";
        // The GL driver of a window keeps its allocations to the end: no leak check of a window run under ASan.
        const std::string env = r.inWindow ? "ASAN_OPTIONS=detect_leaks=0" : "";
        const std::string quiet = stderrOf(pre, env, r.args, dir);
        EXPECT_EQ(quiet.find("banner_hide--------"), std::string::npos) << quiet;
        EXPECT_EQ(quiet.find("Index Number next"), std::string::npos) << quiet;
        // the garage holds the ads controller and the cars: asked, it tells of both
        if (r.args[1] == "0" || r.args[2] == "0") {
            const std::string verbose = stderrOf(pre, env + " KERBSTONE_LOG=debug", r.args, dir);
            EXPECT_NE(verbose.find("banner_hide--------0"), std::string::npos) << verbose;
            EXPECT_NE(verbose.find("Index Number next1"), std::string::npos) << verbose;
        }
    }
    if (!window) GTEST_SKIP() << "no display and no xvfb-run: only the headless run was checked";
}

}  // namespace
