// `kerbstone --headless --scene N --autopilot`: the program drives the level's car to the finish and, as in
// attract mode, goes on through the finish panels to claiming the new car.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/TestWorld.h"

namespace {

std::string run(const std::string& args) {
    std::string out;
    FILE* p = popen((std::string(KB_KERBSTONE_EXE) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    return out + "\nexit " + std::to_string(status);
}

TEST(AutopilotCommand, DrivesTheFirstLevelToTheFinishAndClaimsTheNewCar) {
    kb::test::TempDir data;
    const std::string out = run("--headless --scene 9 --frames 2600 --autopilot --data-dir " + data.path().string());
    EXPECT_NE(out.find("Autopilot: reached the finish of scene 9 in"), std::string::npos) << out;
    EXPECT_NE(out.find("Autopilot: pressed Claim\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("crashed"), std::string::npos) << out;
    EXPECT_NE(out.find("\nexit 0"), std::string::npos) << out;
}

}  // namespace
