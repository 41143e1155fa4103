// The soak run of the kerbstone program: every scene of the build, twice over, with nothing left behind by a
// scene change; and a build that does leave something behind fails the run, naming what grew.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/KerbstoneProcess.h"
#include "tests/support/TestWorld.h"

using kb::test::ProgramRun;
using kb::test::runKerbstone;

namespace {

std::string soakLines(const std::string& output) {
    std::string out;
    for (size_t start = 0, end; start < output.size(); start = end + 1) {
        end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        if (line.find("Soak") != std::string::npos) out += line + "\n";
    }
    return out;
}

// Two whole cycles of the game's own build: the levels are driven to the finish, the coins collected and the
// car claimed; the garages browse and buy. The second cycle must find every scene as the first left it.
TEST(Soak, TwoCyclesOfTheBuildLeaveNothingBehind) {
    kb::test::TempDir dir;
#if defined(__SANITIZE_ADDRESS__)
    // About 30 times slower: short visits, so that two cycles still fit. Scene loads run on a worker thread
    // while frames go on, so how many frames a cycle takes depends on how busy the machine is (up to about
    // 12,000 seen): room for two and a half of the slow ones.
    const std::vector<std::string> length = {"--soak", "30000", "--soak-scene-frames", "300"};
    const std::string frames = "30000";
#else
    const std::vector<std::string> length = {"--soak", "80000"};
    const std::string frames = "80000";
#endif
    std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string()};
    args.insert(args.end(), length.begin(), length.end());
    const ProgramRun run = runKerbstone(args);
    const std::string report = soakLines(run.output);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status << "\n" << run.output;
    EXPECT_EQ(run.status, 0) << report;
    EXPECT_NE(report.find("Soak: nothing left behind"), std::string::npos) << report;
    EXPECT_EQ(report.find("growth not judged"), std::string::npos) << "a whole cycle and more should fit in the run\n"
                                                                   << report;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        report, m,
        std::regex("Soak: " + frames + R"( frames in [0-9.]+ s \([0-9]+ frames per second\), ([0-9]+) cycles)")))
        << report;
    EXPECT_GE(std::stoi(m[1]), 2) << report;
    // Every scene was visited at least twice, so each was compared with its first visit.
    const std::regex visits(R"(Soak: +([0-9]+) [a-z_0-9]+ +([0-9]+) visits)");
    int scenes = 0;
    for (auto it = std::sregex_iterator(report.begin(), report.end(), visits); it != std::sregex_iterator(); ++it) {
        ++scenes;
        EXPECT_GE(std::stoi((*it)[2]), 2) << "build index " << (*it)[1] << "\n" << report;
    }
    EXPECT_GT(scenes, 2) << report;
    // The finish panels' buttons and the garage's took their presses, and the game wrote progress.
    ASSERT_TRUE(
        std::regex_search(report, m, std::regex(R"(([0-9]+) buttons that leave pressed\), ([0-9]+) button presses)")))
        << report;
    EXPECT_GT(std::stoi(m[1]), 0) << report;
    EXPECT_GT(std::stoi(m[2]), std::stoi(m[1])) << report;
    EXPECT_EQ(run.output.find("did not take three presses"), std::string::npos) << report;
    ASSERT_TRUE(std::regex_search(report, m, std::regex(R"(([0-9]+) progress writes)"))) << report;
    EXPECT_GT(std::stoi(m[1]), 20) << report;
}

// Confetti under the ads controller's object is kept alive with it, and with a long flight its pieces pile up
// from one cycle to the next.
TEST(Soak, ObjectsThatPileUpAcrossSceneLoadsFailTheRun) {
    kb::test::TempDir dir;
    dir.write("assets/build.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
    dir.write("assets/meshes/piece.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    dir.write("assets/scenes/a.json", R"({"objects": [
        {"id": "ads", "name": "Ads", "components": [{"type": "AdsController", "testMode": true}]},
        {"id": "party", "name": "Party", "parent": "ads",
         "components": [{"type": "Confetti", "count": 100000, "rate": 3, "speed": 900,
                         "piece": {"asset": "meshes/piece.obj"}}]},
        {"id": "x", "name": "Stand"}]})");
    dir.write("assets/scenes/b.json", R"({"objects": [{"id": "y", "name": "Stand"}]})");
    const ProgramRun run = runKerbstone({"--headless", "--soak", "3000", "--soak-scene-frames", "120", "--assets",
                                         (dir / "assets").string(), "--data-dir", (dir / "data").string()});
    const std::string report = soakLines(run.output);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status << "\n" << run.output;
    EXPECT_EQ(run.status, 1) << report;
    EXPECT_NE(report.find("Soak: objects kept across scene loads grew from "), std::string::npos) << report;
    EXPECT_EQ(report.find("Soak: nothing left behind"), std::string::npos) << report;
}

}  // namespace
