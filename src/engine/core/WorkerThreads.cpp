#include "engine/core/WorkerThreads.h"

#include <atomic>

namespace kb::engine {
namespace {
#ifdef __EMSCRIPTEN__
std::atomic<bool> enabled{false};
#else
std::atomic<bool> enabled{true};
#endif
}  // namespace

bool workerThreadsEnabled() { return enabled.load(); }

void setWorkerThreadsEnabled(bool on) {
#ifndef __EMSCRIPTEN__
    enabled.store(on);
#else
    (void)on;  // no threads to turn on
#endif
}

}  // namespace kb::engine
