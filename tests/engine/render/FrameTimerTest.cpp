// What Auto quality counts as a frame's work, from the time between scene passes, the waits the window loop saw
// and the GPU's time (FrameTimer::measure: the arithmetic without a clock or a driver).
#include <gtest/gtest.h>

#include <optional>

#include "engine/render/FrameTimer.h"

using kb::render::FrameTimer;

TEST(FrameTimer, AFramesWorkLeavesOutItsWaitsForTheDisplay) {
    struct Case {
        const char* what;
        double interval, idle, display;
        std::optional<double> gpu;
        double work;
    };
    const Case cases[] = {
        {"no waits, no GPU time: the whole interval", 12.0, 0.0, 0.0, std::nullopt, 12.0},
        {"the browser's wait for the next animation frame", 16.7, 10.7, 0.0, std::nullopt, 6.0},
        {"the loop's sleep to a target frame rate", 16.7, 8.0, 0.0, 4.0, 8.7},
        {"vsync's wait counts out where the GPU time bounds the frame", 16.7, 0.0, 11.7, 3.0, 5.0},
        {"vsync's wait stays in without GPU times (it may hold GPU work)", 16.7, 0.0, 11.7, std::nullopt, 16.7},
        {"GPU work longer than the CPU's", 16.7, 0.0, 11.7, 14.0, 14.0},
        {"queued GPU work beyond the interval is capped at it", 16.7, 10.0, 0.0, 25.0, 16.7},
        {"waits longer than the interval (clock steps) give no negative work", 5.0, 9.0, 0.0, std::nullopt, 0.0},
    };
    for (const Case& c : cases) {
        const auto t = FrameTimer::measure(c.interval, c.idle, c.display, c.gpu);
        EXPECT_NEAR(t.workMs, c.work, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(t.intervalMs, c.interval) << c.what;
    }
}
