#include "engine/render/FrameTimer.h"

#include <algorithm>

#include "engine/render/GlDialect.h"

namespace kb::render {

FrameTimer::FrameTimer() {
    GLint bits = 0;
    if (!kGlEs) glGetQueryiv(GL_TIME_ELAPSED, GL_QUERY_COUNTER_BITS, &bits);  // OpenGL ES 3.0 has no timer queries
    gpu_ = bits > 0;
    if (gpu_) glGenQueries(kQueries, queries_.data());
}

FrameTimer::~FrameTimer() {
    if (gpu_) glDeleteQueries(kQueries, queries_.data());
}

std::optional<double> FrameTimer::beginScene() {
    const Clock::time_point now = Clock::now();
    std::optional<double> frameMs;
    if (last_) {
        const double cpuMs = std::chrono::duration<double, std::milli>(now - *last_).count();
        if (cpuMs < 1000.0) frameMs = std::max(cpuMs, gpuMs_);
    }
    last_ = now;
    if (gpu_) {
        // The oldest query, if the driver has its answer by now (otherwise the slot is skipped this frame).
        for (int i = 0; i < kQueries; ++i) {
            const int q = (next_ + i) % kQueries;
            if (!pending_[q]) continue;
            GLint ready = 0;
            glGetQueryObjectiv(queries_[q], GL_QUERY_RESULT_AVAILABLE, &ready);
            if (!ready) continue;
            GLuint64 ns = 0;
            glGetQueryObjectui64v(queries_[q], GL_QUERY_RESULT, &ns);
            gpuMs_ = static_cast<double>(ns) / 1e6;
            pending_[q] = false;
        }
        if (!pending_[next_]) glBeginQuery(GL_TIME_ELAPSED, queries_[next_]);
    }
    return frameMs;
}

void FrameTimer::endScene() {
    if (!gpu_ || pending_[next_]) return;
    glEndQuery(GL_TIME_ELAPSED);
    pending_[next_] = true;
    next_ = (next_ + 1) % kQueries;
}

}  // namespace kb::render
