#pragma once
// A headless engine for tests: loads a scene from a JSON string and steps frames at a fixed frame time.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/World.h"

namespace kb::test {

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Writes a file (making its folders) and gives its path.
    std::filesystem::path write(const std::string& name, std::string_view text) const;

private:
    std::filesystem::path path_;
};

// Steps frames (with real time passing, for the loader's worker) until the load is done; false after 5 s.
bool stepUntilDone(World& world, const SceneLoad& load);

class TestWorld {
public:
    explicit TestWorld(std::filesystem::path assetRoot = {});
    World& world() { return world_; }
    World* operator->() { return &world_; }

    void load(std::string_view sceneJson, int buildIndex = -1) {
        world_.loadSceneText(sceneJson, "test scene", buildIndex);
    }
    void step(int frames = 1) { world_.run(frames); }
    // Steps until `seconds` more of game time have passed.
    void advance(double seconds);
    GameObject& object(std::string_view name);
    template <class T>
    T& component(std::string_view objectName) {
        T* c = object(objectName).getComponent<T>();
        if (!c) throw std::runtime_error("object has no such component: " + std::string(objectName));
        return *c;
    }

private:
    World world_;
};

}  // namespace kb::test
