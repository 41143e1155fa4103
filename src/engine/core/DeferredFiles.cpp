#include "engine/core/DeferredFiles.h"

namespace kb::engine {
namespace {
// Asked only from the frame's thread: the loads that wait for files are the ones without worker threads.
DeferredFilesFetcher& fetcher() {
    static DeferredFilesFetcher f;
    return f;
}
}  // namespace

void setDeferredFilesFetcher(DeferredFilesFetcher f) { fetcher() = std::move(f); }

DeferredFilesState deferredFilesState(const std::filesystem::path& sceneFile) {
    const DeferredFilesFetcher& f = fetcher();
    return f ? f(sceneFile) : DeferredFilesState{};
}

}  // namespace kb::engine
