#pragma once
// For tests that open a real window: they run under the display there is, or re-run themselves under xvfb-run
// (Mesa's software renderer), and are skipped when neither is possible.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/window/Window.h"
#include "tests/support/TestWorld.h"

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace kb::test {

// SDL and the GL driver keep allocations for the life of the process: not the test's leaks.
template <class F>
auto ignoringDriverLeaks(F&& f) {
    if (__lsan_disable) __lsan_disable();
    auto result = f();
    if (__lsan_enable) __lsan_enable();
    return result;
}

// A bounded run in a window that writes its last frame to `screenshot`: fixed 1/60 s frames, no vsync, and no
// pause when the virtual display gives the window no focus.
inline engine::WindowOptions screenshotRun(int frames, const std::string& screenshot) {
    engine::WindowOptions o;
    o.frames = frames;
    o.fixedFrameTime = 1.0f / 60.0f;
    o.vsync = false;
    o.pauseOnFocusLoss = false;
    o.screenshot = screenshot;
    return o;
}

inline std::string selfPath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Runs the current test in a child process under a virtual display; false when that is not possible.
inline bool rerunUnderXvfb(std::string& output, int& status) {
    if (std::getenv("KB_TEST_UNDER_XVFB")) return false;
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return false;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    TempDir dir;
    const std::string log = (dir / "log.txt").string();
    // No leak check at the child's exit: the window run inside is run with leak checking off anyway (the
    // driver's allocations live as long as the process), and the checker's own thread crashes now and then
    // while stopping the driver's threads at exit ("Tracer caught signal 11"), failing a test that passed.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    for (size_t q = asan.find('\''); q != std::string::npos; q = asan.find('\'', q + 4)) asan.replace(q, 1, "'\\''");
    const std::string cmd =
        "KB_TEST_UNDER_XVFB=1 ASAN_OPTIONS='" + asan + ":detect_leaks=0' xvfb-run -a -s '-screen 0 1280x720x24' '" +
        selfPath() + "' --gtest_filter=" + info->test_suite_name() + "." + info->name() + " > '" + log + "' 2>&1";
    status = std::system(cmd.c_str());
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    output = ss.str();
    return true;
}

}  // namespace kb::test

// The test body goes on with a display: the one there is, or (re-running this test) a virtual one.
#define KB_WINDOW_TEST_NEEDS_A_DISPLAY()                                                               \
    do {                                                                                               \
        std::string why_;                                                                              \
        if (!::kb::test::ignoringDriverLeaks([&] { return ::kb::engine::canOpenWindow(&why_); })) {    \
            std::string output_;                                                                       \
            int status_ = 0;                                                                           \
            if (!::kb::test::rerunUnderXvfb(output_, status_)) GTEST_SKIP() << "no display: " << why_; \
            EXPECT_EQ(status_, 0) << output_;                                                          \
            EXPECT_EQ(output_.find("[  SKIPPED ]"), std::string::npos) << output_;                     \
            return;                                                                                    \
        }                                                                                              \
    } while (0)
