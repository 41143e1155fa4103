#pragma once
// The running engine as the Parts see it: the scene's objects, the frame loop, time, input, scheduling, scene
// management and the services. One World runs the game; tests make their own.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/SceneLoad.h"
#include "platform/Template.h"
#include "platform/Time.h"

namespace kb {

class Assets;
class SceneLoader;

// An engine subsystem driven by the frame loop (physics, rendering, audio...).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void beginFrame() {}               // after the frame's input, before any hook: may take input
    virtual void physicsStep(float /*dt*/) {}  // after the per-physics-step hooks: step, then deliver events
    virtual void render() {}                   // between before-render and the interface pass
    virtual void endFrame() {}
    virtual void sceneReplaced() {}
};

class World {
public:
    explicit World(std::filesystem::path assetRoot = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects ---
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    // Removes the object (and its children) at the end of the frame / at once. Handles read as none at once.
    void destroy(GameObject& object);
    void destroy(Component& component);
    void destroyImmediate(GameObject& object);
    void destroyImmediate(Component& component);
    // Keeps a root object (with its children) when a new scene replaces the current one.
    void keepAlive(GameObject& object);
    bool isKeptAlive(const GameObject& object) const;

    GameObject* findObject(std::string_view name) const;  // first active object of that name
    template <class T>
    T* findFirst() const;
    template <class T>
    std::vector<T*> findAll() const;
    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    void forEachObject(const std::function<void(GameObject&)>& fn) const;

    // Copies a template at a pose (the root gets that world pose).
    GameObject& instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);

    // --- frame loop ---
    // One rendered frame of `dt` seconds (the fixed headless frame time when omitted).
    void step(float dt = -1.0f);
    void run(int frames, float dt = -1.0f);
    void setFixedFrameTime(float seconds) { fixedFrameTime_ = seconds; }
    float fixedFrameTime() const { return fixedFrameTime_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }

    // Editing (the scene editor) or playing. Types that do not run while editing get no hooks then.
    bool isPlaying() const { return playing_; }
    void setPlaying(bool playing);
    // The editor guide pass runs when guides are visible (by default while editing).
    bool guidesVisible() const { return guidesVisible_ < 0 ? !playing_ : guidesVisible_ > 0; }
    void setGuidesVisible(bool visible) { guidesVisible_ = visible ? 1 : 0; }

    // --- scenes ---
    // The build: scene files by build index (assets/build.json).
    void setBuild(std::vector<std::string> scenePaths);
    const std::vector<std::string>& build() const { return build_; }
    bool hasBuildIndex(int index) const { return index >= 0 && index < static_cast<int>(build_.size()); }
    std::shared_ptr<SceneLoad> loadSceneAsync(int buildIndex);
    // Loads and replaces at once (start-up, tools, tests). Throws SceneFileError on a bad file.
    void loadScene(int buildIndex);
    void loadSceneFile(const std::filesystem::path& file);
    // Assets named relative to the scene ("local/...") are read under `localFolder` when one is given.
    void loadSceneText(std::string_view json, std::string name = "inline scene", int buildIndex = -1,
                       const std::filesystem::path& localFolder = {});
    // A scene file from outside the build (a player's track) plays under this build index: loading the index
    // again (a restart) reads the same file again.
    static constexpr int kSceneFileBuildIndex = 1000;
    std::shared_ptr<SceneLoad> loadSceneFileAsync(const std::filesystem::path& file);
    // The same at once; throws SceneFileError on a bad file.
    void playSceneFile(const std::filesystem::path& file);
    // The file that plays under kSceneFileBuildIndex (empty before the first).
    const std::filesystem::path& playedSceneFile() const { return playedFile_; }
    int activeSceneBuildIndex() const { return activeBuildIndex_; }
    // The frame number (Time::frameCount) of the active scene's first frame.
    long long sceneStartFrame() const { return sceneStartFrame_; }
    const std::string& activeSceneName() const { return activeSceneName_; }
    // Build index that a missing one falls back to (the level choice).
    static constexpr int kFallbackBuildIndex = 1;

    Assets& assets() { return *assets_; }
    const std::filesystem::path& assetRoot() const;

    // --- services and systems ---
    template <class S>
    S* service() const {
        auto it = services_.find(typeid(S));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
    }
    template <class S>
    void setService(std::shared_ptr<S> s) {
        services_[typeid(S)] = std::move(s);
    }
    void addSystem(std::shared_ptr<WorldSystem> system) { systems_.push_back(std::move(system)); }
    const std::vector<std::shared_ptr<WorldSystem>>& systems() const { return systems_; }

    // Hands a component to the hooks of the frame loop (used by GameObject).
    void componentAttached(Component& c);
    void activate(Component& c);  // created / enabled as its state allows
    void deactivate(Component& c);

    // --- scheduling (through Component) ---
    void schedule(Component& c, const std::string& method, float delay, float interval, Value argument);
    void cancelCalls(const Component& c, std::string_view method);
    bool hasCalls(const Component& c, std::string_view method) const;
    void startRoutine(Component& c, Routine routine);
    void stopRoutines(const Component& c);
    size_t pendingCallCount() const { return calls_.size(); }
    size_t routineCount() const { return routines_.size(); }

    // The world whose frame is running (or the last one made); for code that has no component at hand.
    static World* current();

    // Engine subsystems set themselves up in every new world (physics, null renderer, ...), in registration order.
    using Installer = void (*)(World&);
    static void addInstaller(Installer installer);

private:
    friend class GameObject;
    friend class SceneLoader;
    struct DelayedCall {
        Handle<Component> target;
        std::string method;
        Value argument;
        double due;
        float interval;  // < 0: once
        unsigned long long order;
    };
    struct RoutineEntry {
        Handle<Component> owner;
        Routine::Handle handle;
        double resumeAt;
        long long resumeFrame;
        bool dead = false;
    };

    void registerObject(std::unique_ptr<GameObject> object);
    void destroyTree(GameObject& object);
    void removeDestroyed(GameObject& object);  // its subtree's hooks have run
    void destroyRoots(const std::function<bool(const GameObject&)>& pick);
    void runDestroyHooks(Component& c);
    void runFirstFrames();
    void runHook(int bit, void (Component::*hook)());
    void runPhysics(float dt);
    void runCalls();
    void runRoutines();
    void endFrame();
    void compactHookLists();
    void replaceScene(std::vector<std::unique_ptr<GameObject>> staged, const std::string& name, int buildIndex);
    void commit(std::vector<std::unique_ptr<GameObject>>& staged);
    bool resumeRoutine(RoutineEntry& e);
    static int hookIndex(unsigned bit);

    std::filesystem::path assetRootPath_;
    std::unique_ptr<Assets> assets_;
    std::unique_ptr<SceneLoader> loader_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Handle<GameObject>> pendingDestroy_;
    std::vector<Handle<Component>> pendingComponentDestroy_;
    std::vector<Component*> hookLists_[8];
    bool hookListsDirty_ = false;
    std::vector<Component*> firstFrameQueue_;
    std::vector<DelayedCall> calls_;
    unsigned long long callOrder_ = 0;
    std::vector<RoutineEntry> routines_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::shared_ptr<WorldSystem>> systems_;
    std::vector<std::string> build_;
    std::filesystem::path playedFile_;
    int activeBuildIndex_ = -1;
    long long sceneStartFrame_ = 1;
    std::string activeSceneName_;
    Time time_;
    Input input_;
    float fixedFrameTime_ = 1.0f / 60.0f;
    double physicsAccumulator_ = 0.0;
    bool playing_ = true;
    int guidesVisible_ = -1;
    Routine::Handle runningRoutine_;
    std::vector<DelayedCall>* runningCalls_ = nullptr;
    int nextObjectId_ = 0;
    friend class SceneBuilder;
};

template <class T>
T* World::findFirst() const {
    for (GameObject* r : roots_)
        if (T* c = r->getComponentInChildren<T>()) return c;
    return nullptr;
}

template <class T>
std::vector<T*> World::findAll() const {
    std::vector<T*> out;
    std::function<void(const GameObject&)> visit = [&](const GameObject& g) {
        for (T* c : g.getComponents<T>()) out.push_back(c);
        for (Transform* child : g.transform().children()) visit(child->gameObject());
    };
    for (GameObject* r : roots_) visit(*r);
    return out;
}

}  // namespace kb

// Runs `fn(world)` for every World made after the library loads: KB_REGISTER_WORLD_SETUP(installPhysics).
#define KB_REGISTER_WORLD_SETUP(fn)                                       \
    namespace {                                                           \
    const bool kbInstaller_##fn = (::kb::World::addInstaller(&fn), true); \
    }
