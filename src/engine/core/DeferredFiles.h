#pragma once
// Asset files that a build holds back until a scene first needs them: the browser page downloads a level's scene
// and meshes when the level is first opened, not before its first frame. A scene load that runs in steps (no
// worker threads) asks before it reads the scene file and waits, a frame at a time, while the files come; a build
// that sets no fetcher (the desktop) has every file at hand.
#include <filesystem>
#include <functional>
#include <string>

namespace kb::engine {

struct DeferredFilesState {
    enum Kind { Ready, Pending, Failed };
    Kind kind = Ready;
    float received = 1.0f;  // Pending: the part of the scene's files that has arrived, 0 to 1
    std::string error;      // Failed: what went wrong, naming the file
};

// Asked with the scene file's path (inside the asset folder) once per frame while its load waits; the first ask
// starts the downloads. A failed download is asked for again by the next load of the scene.
using DeferredFilesFetcher = std::function<DeferredFilesState(const std::filesystem::path& sceneFile)>;

void setDeferredFilesFetcher(DeferredFilesFetcher fetcher);  // an empty one: every file is at hand
DeferredFilesState deferredFilesState(const std::filesystem::path& sceneFile);

}  // namespace kb::engine
