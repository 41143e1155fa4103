#pragma once
// An asynchronous scene load: progress runs 0 -> 0.9 while files are read, and the load is done when the new
// scene has replaced the old one at the end of a frame.
#include <atomic>
#include <string>

namespace kb {

class SceneLoad {
public:
    explicit SceneLoad(int buildIndex) : buildIndex_(buildIndex) {}
    bool isDone() const { return done_.load(); }
    float progress() const { return progress_.load(); }
    int buildIndex() const { return buildIndex_; }
    // A load that could not be read ends done with the old scene kept and the error in the log.
    bool failed() const { return failed_.load(); }
    const std::string& error() const { return error_; }

private:
    friend class World;
    friend class SceneLoader;
    int buildIndex_;
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
    std::atomic<float> progress_{0.0f};
    std::string error_;
};

}  // namespace kb
