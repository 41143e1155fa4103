#include "engine/render/FrameTimer.h"

#include <algorithm>

#include "engine/render/GlDialect.h"

namespace kb::render {
namespace {

// A finished query's nanoseconds, through the 32-bit call that both OpenGL 3.3 and WebGL 2 have (4 s is plenty
// for one frame's passes).
double queryMs(GLuint query) {
    GLuint ns = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &ns);
    return static_cast<double>(ns) / 1e6;
}

bool queryReady(GLuint query) {
    GLuint ready = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE, &ready);
    return ready != 0;
}

}  // namespace

FrameTimer::FrameTimer() {
    gpu_ = glHasTimerQueries();
    if (gpu_) glGenQueries(kQueries, queries_.data());
}

FrameTimer::~FrameTimer() {
    if (gpu_) glDeleteQueries(kQueries, queries_.data());
}

FrameTime FrameTimer::measure(double intervalMs, double idleMs, double displayMs, std::optional<double> gpuMs) {
    double work = intervalMs - std::max(0.0, idleMs);
    if (gpuMs) work = std::max(work - std::max(0.0, displayMs), *gpuMs);
    return {std::clamp(work, 0.0, intervalMs), intervalMs};
}

std::optional<FrameTime> FrameTimer::beginFrame() {
    endFrame();  // a frame whose drawing was not closed (no interface pass) ends here
    const Clock::time_point now = Clock::now();
    std::optional<FrameTime> frame;
    if (gpu_) readGpuTimes();
    if (last_) {
        const double intervalMs = std::chrono::duration<double, std::milli>(now - *last_).count();
        if (intervalMs < 1000.0) frame = measure(intervalMs, idleMs_, displayMs_, gpuMs_);
    }
    last_ = now;
    idleMs_ = displayMs_ = 0;
    if (gpu_ && !pending_[next_]) {
        glBeginQuery(GL_TIME_ELAPSED, queries_[next_]);
        timing_ = true;
    }
    return frame;
}

void FrameTimer::readGpuTimes() {
    // The oldest queries whose answers the driver has by now (the others wait for a later frame).
    for (int i = 0; i < kQueries; ++i) {
        const int q = (next_ + i) % kQueries;
        if (!pending_[q] || !queryReady(queries_[q])) continue;
        gpuMs_ = queryMs(queries_[q]);
        pending_[q] = false;
    }
}

void FrameTimer::endFrame() {
    if (!timing_) return;
    glEndQuery(GL_TIME_ELAPSED);
    timing_ = false;
    pending_[next_] = true;
    next_ = (next_ + 1) % kQueries;
}

void FrameTimer::waited(double idleMs, double displayMs) {
    idleMs_ += idleMs;
    displayMs_ += displayMs;
}

}  // namespace kb::render
