#pragma once
// Whether the work that runs beside the frame (scene loading, the simulated ad network's outcomes) has threads of
// its own or runs in steps at the end of each frame. The browser build has no threads: they would need
// cross-origin isolation headers that not every static host sends, and a thread's wait would block the page.
// Tests switch the threads off to run the same steps natively.
namespace kb::engine {

bool workerThreadsEnabled();
// Takes effect for loads and ad requests started afterwards.
void setWorkerThreadsEnabled(bool on);

}  // namespace kb::engine
