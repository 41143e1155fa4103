#pragma once
// Reads and builds scenes on worker threads; the world takes finished loads, in the order they were started,
// at the end of a frame. Without worker threads (see WorkerThreads.h) the oldest load advances one step, reading
// the file or building its objects, each time the world asks for finished loads; before it reads, it waits for
// the scene's files that the build holds back (DeferredFiles.h).
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneLoad.h"
#include "platform/Value.h"

namespace kb {

class World;

class SceneLoader {
public:
    explicit SceneLoader(World& world) : world_(world) {}
    ~SceneLoader();

    // `file` is read inside `folder` (by default the assets; a player's track: its own folder).
    void start(std::shared_ptr<SceneLoad> load, std::filesystem::path file, std::filesystem::path folder = {});

    struct Ready {
        std::shared_ptr<SceneLoad> load;
        std::vector<std::unique_ptr<GameObject>> staged;
        std::string name;
        std::string error;
    };
    // The oldest load when it has finished reading; later loads wait for it.
    std::optional<Ready> takeReady();
    bool busy() const;

private:
    struct Job {
        std::shared_ptr<SceneLoad> load;
        std::filesystem::path file, folder;
        std::thread worker;
        bool finished = false;
        Ready result;
        std::optional<Value> scene;  // read, not built yet (steps without a thread)
    };
    // The load's two steps; false when it failed (the error is in the job's result).
    bool readStep(Job& job);
    // Whether the scene's held-back files have arrived; a failed download ends the job with its error.
    bool filesAtHand(Job& job);
    void buildStep(Job& job);
    World& world_;
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<Job>> jobs_;
};

// Reads assets/build.json: {"scenes": ["scenes/a.json", ...]} by build index.
std::vector<std::string> readBuildFile(const std::filesystem::path& file);

}  // namespace kb
