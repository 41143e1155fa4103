#pragma once
// The frame time Auto quality steers by: the frame's own work, not the time it spent waiting for the display.
// From one scene pass to the next is the whole frame as the player sees it; the waits the window loop reports in
// between come off it (its sleep to a target frame rate and the browser's wait for the next animation frame
// always; the swap's wait under vsync only where the GPU's own time bounds the frame, since a driver may finish
// the frame's GPU work inside the swap too). The GPU time of the frame's drawing (scene, scale-up, interface),
// from timer queries read a few frames late so that reading them never waits, counts when it is longer (a driver
// that queues work hides it from the CPU for a while). Without timer queries the CPU clock alone times frames.
#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <optional>

namespace kb::render {

struct FrameTime {
    double workMs = 0;      // what Auto holds to the budget
    double intervalMs = 0;  // scene pass to scene pass, waits included: the frame's share of real time
};

class FrameTimer {
public:
    FrameTimer();
    ~FrameTimer();
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    // At the scene pass: the last frame's time (none on the first frame or after a gap of over a second, e.g. a
    // pause or a scene load). Starts timing this frame's drawing on the GPU.
    std::optional<FrameTime> beginFrame();
    // When the frame's drawing is done (before the swap).
    void endFrame();
    // Waits of the frame since its drawing (see above): `idleMs` is never the frame's work, `displayMs` is the
    // swap's wait under vsync.
    void waited(double idleMs, double displayMs);

    // The arithmetic of the above, apart from the clock and the driver.
    static FrameTime measure(double intervalMs, double idleMs, double displayMs, std::optional<double> gpuMs);

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kQueries = 4;
    void readGpuTimes();

    std::array<GLuint, kQueries> queries_{};
    std::array<bool, kQueries> pending_{};
    int next_ = 0;
    bool gpu_ = false, timing_ = false;
    std::optional<double> gpuMs_;
    double idleMs_ = 0, displayMs_ = 0;
    std::optional<Clock::time_point> last_;
};

}  // namespace kb::render
