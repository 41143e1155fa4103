#pragma once
// The frame time Auto quality steers by: the CPU time from one scene pass to the next (the whole frame as the
// player sees it), or the GPU time of the scene pass when that is longer (a driver that queues work can hide
// it from the CPU for a while). GPU times come from timer queries, read a few frames late so that reading them
// never waits; a driver without timer query bits gives CPU times alone.
#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <optional>

namespace kb::render {

class FrameTimer {
public:
    FrameTimer();
    ~FrameTimer();
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    // Around the scene pass. beginScene returns the last frame's time in milliseconds (none on the first frame
    // or after a gap of over a second, e.g. a pause or a scene load).
    std::optional<double> beginScene();
    void endScene();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kQueries = 4;
    std::array<GLuint, kQueries> queries_{};
    std::array<bool, kQueries> pending_{};
    int next_ = 0;
    bool gpu_ = false;
    double gpuMs_ = 0;
    std::optional<Clock::time_point> last_;
};

}  // namespace kb::render
