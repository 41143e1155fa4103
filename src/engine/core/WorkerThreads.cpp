#include "engine/core/WorkerThreads.h"

#include <atomic>

#include "engine/core/TargetPlatform.h"

namespace kb::engine {
namespace {
std::atomic<bool> enabled{kHasThreads};
}  // namespace

bool workerThreadsEnabled() { return enabled.load(); }

void setWorkerThreadsEnabled(bool on) {
    enabled.store(kHasThreads && on);  // the browser has no threads to turn on
}

}  // namespace kb::engine
