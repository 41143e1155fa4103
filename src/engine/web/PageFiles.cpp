#include "engine/web/PageFiles.h"

#include <emscripten/emscripten.h>

#include <array>

#include "engine/core/DeferredFiles.h"

namespace kb::engine::web {
namespace {

// The page's answer for a scene file: 1000 when its files are at hand, 0 to 999 (thousandths received) while
// they come, -1 when a download failed (its message in `error`).
EM_JS(int, kb_deferred_files, (const char* scene, char* error, int errorSize), {
    if (!Module.kbAssets) return 1000;
    const answer = Module.kbAssets.sceneFiles(UTF8ToString(scene));
    if (answer.error) stringToUTF8(answer.error, error, errorSize);
    return answer.error ? -1 : Math.floor(answer.received * 1000);
});

DeferredFilesState askPage(const std::filesystem::path& sceneFile) {
    std::array<char, 512> error{};
    const int answer = kb_deferred_files(sceneFile.string().c_str(), error.data(), static_cast<int>(error.size()));
    if (answer >= 1000) return {};
    if (answer < 0) return {DeferredFilesState::Failed, 0.0f, error.data()};
    return {DeferredFilesState::Pending, static_cast<float>(answer) / 1000.0f, {}};
}

}  // namespace

void fetchDeferredFilesFromPage() { setDeferredFilesFetcher(askPage); }

}  // namespace kb::engine::web
