#pragma once
// Reads and builds scenes on worker threads; the world takes finished loads, in the order they were started,
// at the end of a frame.
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneLoad.h"

namespace kb {

class World;

class SceneLoader {
public:
    explicit SceneLoader(World& world) : world_(world) {}
    ~SceneLoader();

    void start(std::shared_ptr<SceneLoad> load, std::filesystem::path file);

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
        std::thread worker;
        bool finished = false;
        Ready result;
    };
    World& world_;
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<Job>> jobs_;
};

// Reads assets/build.json: {"scenes": ["scenes/a.json", ...]} by build index.
std::vector<std::string> readBuildFile(const std::filesystem::path& file);

}  // namespace kb
