/*
 * Owns the game objects and advances them frame by frame: step runs first frames, physics, hooks,
 * delayed calls, routines and rendering in a fixed order, then endFrame carries out queued
 * destruction and finished scene loads. Components come to life through activate and leave through
 * the destroy hooks. Destroyed objects and components move to graveyards and are freed only in
 * endFrame or with the world, so raw pointers in the hook lists stay readable until
 * compactHookLists has dropped them. Scene loads, whether immediate or asynchronous, end in
 * replaceScene.
 */
#include "platform/World.h"

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/JsonFile.h"
#include "engine/core/SceneBuilder.h"
#include "engine/core/SceneLoader.h"
#include "platform/Assets.h"
#include "platform/Log.h"

#ifndef KB_ASSET_DIR
#define KB_ASSET_DIR "assets"
#endif

namespace kb {
namespace {
// The world built or stepped last; null once that world is gone.
World* g_current = nullptr;
constexpr double kTimeSlack = 1e-6;  // frame times add up with rounding; a wait due within this is due
// With a physics step of 0.02 s this allows at most 0.16 s of simulation per frame.
constexpr int kMaxPhysicsStepsPerFrame = 8;

// After a scene change: the old scene went at once, much of it allocated on the loader's threads. Hand the freed
// pages back, or the allocator's fragments grow the resident size from one scene change to the next (about 1 MB
// in a million-frame soak). Other C libraries have no such call.
void returnFreedPages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
}  // namespace

World* World::current() { return g_current; }

namespace {
std::vector<World::Installer>& installers() {
    // A static inside the function is built on first use, so installers may be added during static
    // initialization of other source files.
    static std::vector<World::Installer> list;
    return list;
}
}  // namespace

void World::addInstaller(Installer installer) { installers().push_back(installer); }

World::World(std::filesystem::path assetRoot)
    : assetRootPath_(assetRoot.empty() ? std::filesystem::path(KB_ASSET_DIR) : std::move(assetRoot)),
      assets_(std::make_unique<Assets>(assetRootPath_)),
      loader_(std::make_unique<SceneLoader>(*this)) {
    // Set before the installers run, so that one asking for the current world gets this one. An
    // installer added later does not reach worlds already built.
    g_current = this;
    for (Installer install : installers()) install(*this);
}

World::~World() {
    loader_.reset();  // joins the worker threads
    // Objects go first, with their hooks, while the services they talk to still exist.
    destroyRoots([](const GameObject&) { return true; });
    // A coroutine handle does not free its frame, so what is left is destroyed by hand, while the
    // components the frames may refer to are still in memory.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    calls_.clear();
    graveyard_.clear();
    componentGraveyard_.clear();
    objects_.clear();
    // Another world may have become current since; that one stays.
    if (g_current == this) g_current = nullptr;
}

const std::filesystem::path& World::assetRoot() const { return assetRootPath_; }

// ---------------------------------------------------------------- objects

void World::registerObject(std::unique_ptr<GameObject> object) {
    // The index lets removeDestroyed find the object's slot without a search.
    object->worldIndex_ = objects_.size();
    objects_.push_back(std::move(object));
}

GameObject& World::createObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& g = *obj;
    g.id_ = "#" + std::to_string(nextObjectId_++);
    registerObject(std::move(obj));
    roots_.push_back(&g);
    // The object starts as a root and is then moved under its parent. Passing false keeps the
    // local pose, so it sits at its local position relative to the parent.
    if (parent) g.transform().setParent(parent, false);
    return g;
}

// Only queues the object for endFrame. Queuing it twice is harmless, as destroyImmediate ignores
// an object that is no longer alive.
void World::destroy(GameObject& object) {
    if (object.isAlive()) pendingDestroy_.emplace_back(&object);
}

void World::destroy(Component& component) {
    if (component.isAlive()) pendingComponentDestroy_.emplace_back(&component);
}

// Runs the hooks now but leaves the memory until the end of the frame, which is why the object can
// still be unlinked after destroyTree. An object already being destroyed is ignored, so a hook
// that destroys its own object does not start over.
void World::destroyImmediate(GameObject& object) {
    if (!object.isAlive() || object.destroying_) return;
    Transform* parent = object.transform().parent();
    destroyTree(object);
    if (parent)
        object.transform().detachFromParent();
    else
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
}

// Many roots at once (a scene's unload): the root list is swept once, where an erase per root made an unload of
// N objects take N^2 steps.
void World::destroyRoots(const std::function<bool(const GameObject&)>& pick) {
    // Walks a copy, because the hooks may add or remove roots.
    const auto roots = roots_;
    for (GameObject* r : roots)
        if (r->isAlive() && !r->destroying_ && pick(*r)) destroyTree(*r);
    // Destroyed objects stay in memory until the end of the frame (or the world), so the pointers are sound.
    roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [](const GameObject* r) { return !r->isAlive(); }),
                 roots_.end());
}

// A component's last hooks: disabled (when it was enabled), then destroyed (when it was created).
void World::runDestroyHooks(Component& c) {
    // Set before the hooks, so that activate, deactivate and destroyImmediate leave the component
    // alone while they run.
    c.destroying_ = true;
    if (c.enabledCalled_) {
        // Cleared before the call, so the component cannot be disabled twice.
        c.enabledCalled_ = false;
        c.onDisabled();
    }
    if (c.created_) c.onDestroyed();
}

// Depth first, as the tree stands when each object is reached (hooks may destroy or reparent), with a stack of
// its own: a chain of objects made in code may be deeper than the thread's stack allows recursion.
void World::destroyTree(GameObject& top) {
    struct Visit {
        GameObject* object;
        std::vector<Transform*> children;  // as they were after the object's hooks ran
        size_t next = 0;
    };
    std::vector<Visit> stack;
    auto enter = [&](GameObject& g) {
        g.destroying_ = true;
        // Walked by index with the size read anew, since a hook may add a component to the object.
        for (size_t i = 0; i < g.components_.size(); ++i) {
            Component* c = g.components_[i].get();
            if (c->isAlive() && !c->destroying_) runDestroyHooks(*c);
        }
        stack.push_back({&g, g.transform().children()});
    };
    // For A with children B and C, and D under B, the hooks run in the order A, B, D, C, while
    // removal goes D, B, C, A: a parent outlives its subtree.
    enter(top);
    while (!stack.empty()) {
        Visit& v = stack.back();
        if (v.next < v.children.size()) {
            GameObject& child = v.children[v.next++]->gameObject();
            if (child.isAlive() && !child.destroying_) enter(child);  // may grow the stack: `v` is not used after
            continue;
        }
        GameObject& g = *v.object;
        stack.pop_back();
        removeDestroyed(g);
    }
}

// Runs no hooks; they have all run by now. Stops the routines, marks everything dead and takes the
// object out of the world's list.
void World::removeDestroyed(GameObject& g) {
    for (auto& c : g.components_) {
        stopRoutines(*c);
        c->markDestroyed();
    }
    g.markDestroyed();
    // The hook lists still point at these components; the flag has endFrame sweep them before the
    // memory goes.
    hookListsDirty_ = true;
    // The object leaves the world's list now; its memory is freed at the end of the frame.
    const size_t i = g.worldIndex_;
    if (i < objects_.size() && objects_[i].get() == &g) {
        graveyard_.push_back(std::move(objects_[i]));
        // Fills the gap with the last object instead of shifting the rest: removing slot 1 of 4
        // moves the object from slot 3 to slot 1 and updates its index. The list therefore does
        // not keep creation order.
        if (i + 1 != objects_.size()) {
            objects_[i] = std::move(objects_.back());
            objects_[i]->worldIndex_ = i;
        }
        objects_.pop_back();
    }
}

void World::destroyImmediate(Component& c) {
    if (!c.isAlive() || c.destroying_) return;
    GameObject& g = *c.owner_;
    // The object's own destruction runs its components' hooks and must not have the component list
    // shrink under it.
    if (g.destroying_) return;
    runDestroyHooks(c);
    stopRoutines(c);
    c.markDestroyed();
    hookListsDirty_ = true;
    for (auto& owned : g.components_)
        if (owned.get() == &c) {
            // Moved rather than freed, because the caller may be a method of this very component.
            // The empty slot left behind is erased below.
            componentGraveyard_.push_back(std::move(owned));
            break;
        }
    g.components_.erase(std::remove(g.components_.begin(), g.components_.end(), nullptr), g.components_.end());
}

void World::keepAlive(GameObject& object) {
    Transform& root = object.transform().root();
    // replaceScene looks at the flag on roots only, so a nested object is first made a root, at
    // the same world pose. Its former ancestors are not kept.
    if (&root != &object.transform()) object.transform().setParent(nullptr, true);
    object.keptAlive_ = true;
}

bool World::isKeptAlive(const GameObject& object) const { return object.keptAlive_; }

// The first in depth-first order, children in sibling order; an inactive object hides its subtree.
GameObject* World::findObject(std::string_view name) const {
    // Pushed in reverse, so the first root, and below the first child, is on top of the stack and
    // visited first.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject& g = *stack.back();
        stack.pop_back();
        if (!g.activeSelf()) continue;
        if (g.name() == name) return &g;
        const auto& children = g.transform().children();
        for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back(&(*c)->gameObject());
    }
    return nullptr;
}

// The callback must not create or destroy objects, since the loop runs over the live list. The
// order is not creation order once objects have been removed.
void World::forEachObject(const std::function<void(GameObject&)>& fn) const {
    for (const auto& o : objects_)
        if (o->isAlive()) fn(*o);
}

GameObject& World::instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
    SceneBuilder builder(*this, t.path());
    builder.setWarningsQuiet();
    // The counter in the prefix gives each copy its own ids, such as \"@7/\" for one and \"@8/\"
    // for the next.
    auto staged = builder.build(t.root(), "@" + std::to_string(nextObjectId_++) + "/");
    GameObject* root = nullptr;
    // The first object without a parent is the root. It has to be found here, because commit
    // empties the staged list.
    for (auto& o : staged)
        if (!o->transform().parent()) {
            root = o.get();
            break;
        }
    if (!root) throw SceneFileError(t.path(), "objects", "a template needs an object without a parent");
    // onCreated and onEnabled run in here, before the parent and pose below are applied; code that
    // needs the final position belongs in onFirstFrame.
    commit(staged);
    if (parent) root->transform().setParent(parent, false);
    // Position and rotation are world values, so they are set after the parent.
    root->transform().setPositionAndRotation(position, rotation);
    return *root;
}

// ---------------------------------------------------------------- life cycle of components

void World::componentAttached(Component& c) {
    // Lists the component under each hook its type has, whether it is enabled or not; runHook
    // checks that on each run. A hook bit outside this range would never be listed.
    for (unsigned bit = HookFrame; bit <= HookLateFrame; bit <<= 1)
        if (c.type_->hooks & bit) hookLists_[hookIndex(bit)].push_back(&c);
}

// Needs exactly one bit set, or the loop finds no match: bit 8 gives index 3, as 1 shifted by 3 is
// 8.
int World::hookIndex(unsigned bit) {
    int i = 0;
    while ((1u << i) != bit) ++i;
    return i;
}

// Takes a component as far as its state allows: created once, then enabled, then queued for its
// first frame. A component that is switched off on an active object is still created. Calling this
// again on an enabled component changes nothing.
void World::activate(Component& c) {
    if (c.destroying_ || !c.isAlive()) return;
    GameObject& g = *c.owner_;
    if (g.staged_ || g.destroying_ || !g.activeInHierarchy()) return;
    if (!playing_ && !c.type_->runsWhileEditing) return;
    if (!c.created_) {
        // Set before the hook, so an activation from inside onCreated does not create the
        // component twice.
        c.created_ = true;
        c.onCreated();
        // Either hook may destroy the component, so its state is checked again after each one.
        if (!c.isAlive() || c.destroying_) return;
    }
    if (c.enabled_ && !c.enabledCalled_ && g.activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.onEnabled();
        if (!c.isAlive() || c.destroying_) return;
        // A component disabled and enabled again before its first frame is still in the queue and
        // must not enter it twice.
        if (!c.started_ && !c.firstFramePending_) {
            c.firstFramePending_ = true;
            firstFrameQueue_.push_back(&c);
        }
    }
}

// Leaves the created and started marks alone, so enabling the component again brings onEnabled but
// no second onCreated or onFirstFrame.
void World::deactivate(Component& c) {
    if (c.enabledCalled_ && !c.destroying_) {
        c.enabledCalled_ = false;
        c.onDisabled();
    }
}

// Switching off sends no onDisabled; it only makes the frame loop pass over components that do not
// run while editing. Switching on activates what was held back.
void World::setPlaying(bool playing) {
    if (playing_ == playing) return;
    playing_ = playing;
    if (playing) {
        // Collected first, because the hooks run by activate may create or destroy objects, which
        // the walk over the list does not allow.
        std::vector<Component*> all;
        forEachObject([&](GameObject& g) {
            for (auto& c : g.components_) all.push_back(c.get());
        });
        for (Component* c : all)
            if (c->isAlive()) activate(*c);
    }
}

// Works in three passes, so that the first hook to run already finds every object of the batch
// registered and every component listed. The staged vector comes back empty.
void World::commit(std::vector<std::unique_ptr<GameObject>>& staged) {
    std::vector<GameObject*> order;
    for (auto& o : staged) {
        GameObject* g = o.get();
        order.push_back(g);
        g->staged_ = false;
        g->id_ = g->id_.empty() ? "#" + std::to_string(nextObjectId_++) : g->id_;
        if (!g->transform().parent()) roots_.push_back(g);
        registerObject(std::move(o));
    }
    staged.clear();
    for (GameObject* g : order)
        for (auto& c : g->components_) componentAttached(*c);
    for (GameObject* g : order) {
        if (!g->isAlive()) continue;
        // By index, since onCreated or onEnabled may add components to the object.
        for (size_t i = 0; i < g->components_.size(); ++i) activate(*g->components_[i]);
    }
}

// ---------------------------------------------------------------- frame loop

void World::run(int frames, float dt) {
    for (int i = 0; i < frames; ++i) step(dt);
}

void World::step(float dt) {
    g_current = this;
    // A negative frame time asks for the fixed one.
    if (dt < 0.0f) dt = fixedFrameTime_;
    time_.unscaledDeltaTime_ = dt;
    // Half speed turns a frame of 0.02 s into a delta of 0.01 s, while the unscaled delta stays
    // 0.02. An overlay that holds the game makes the scaled delta 0, so game time stands still but
    // frames still count.
    dt *= time_.heldByOverlay_ ? 0.0f : time_.timeScale_;
    time_.deltaTime_ = dt;
    time_.time_ += dt;
    ++time_.frameCount_;

    input_.beginFrame(dt);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->beginFrame();
    // Comes before the other hooks, because runHook skips a component that has not started.
    runFirstFrames();
    if (playing_) runPhysics(dt);
    runHook(HookFrame, &Component::onFrame);
    runCalls();
    runRoutines();
    runHook(HookLateFrame, &Component::onLateFrame);
    runHook(HookBeforeCull, &Component::onBeforeCull);
    runHook(HookBeforeRender, &Component::onBeforeRender);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->render();
    runHook(HookInterfacePass, &Component::onInterfacePass);
    if (guidesVisible()) runHook(HookGuidePass, &Component::onGuidePass);
    endFrame();
}

// Reads the queue's size on each turn, so components enabled by another's onFirstFrame get theirs
// in the same frame.
void World::runFirstFrames() {
    std::vector<Component*> waiting;
    for (size_t i = 0; i < firstFrameQueue_.size(); ++i) {
        Component* c = firstFrameQueue_[i];
        if (!c->isAlive() || c->destroying_ || !c->firstFramePending_) continue;
        if (!c->isActiveAndEnabled() || (!playing_ && !c->type_->runsWhileEditing)) {
            // Inactive for now: it keeps its pending mark and its place in the queue for a later
            // frame.
            waiting.push_back(c);
            continue;
        }
        c->firstFramePending_ = false;
        c->started_ = true;
        c->onFirstFrame();
    }
    firstFrameQueue_ = std::move(waiting);
}

void World::runHook(int bit, void (Component::*hook)()) {
    auto& list = hookLists_[hookIndex(static_cast<unsigned>(bit))];
    // The count is fixed before the loop, so components attached by a hook wait for the next run.
    // Access by index survives the list growing meanwhile.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Components destroyed earlier in the frame are still listed until endFrame, so each one
        // is checked here.
        if (!c->isAlive() || c->destroying_ || !c->started_ || !c->isActiveAndEnabled()) continue;
        if (!playing_ && !c->type_->runsWhileEditing) continue;
        (c->*hook)();
    }
}

// Saves up scaled time and spends it in equal steps: with a step of 0.02, a frame of 0.05 runs two
// steps and carries 0.01 over to the next.
void World::runPhysics(float dt) {
    physicsAccumulator_ += dt;
    const double step = time_.fixedDeltaTime_;
    int steps = 0;
    while (physicsAccumulator_ + kTimeSlack >= step) {
        physicsAccumulator_ -= step;
        if (++steps > kMaxPhysicsStepsPerFrame) {  // a stalled frame does not snowball
            // The ninth step is not run and the rest is dropped: a stall of 0.5 s with a step of
            // 0.02 simulates 0.16 s and forgets the remainder.
            physicsAccumulator_ = 0.0;
            break;
        }
        time_.inPhysicsStep_ = true;
        time_.physicsTime_ += step;
        runHook(HookPhysicsStep, &Component::onPhysicsStep);
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsStep(static_cast<float>(step));
        time_.inPhysicsStep_ = false;
    }
}

// ---------------------------------------------------------------- delayed and repeating calls

void World::schedule(Component& c, const std::string& method, float delay, float interval, Value argument) {
    // Checked when scheduling, so a wrong method name is reported here rather than silently doing
    // nothing when the time comes.
    if (!c.type_ || !c.type_->method(method)) {
        log::error("\"" + c.gameObject().name() + "\": component " + std::string(c.typeName()) + " has no method \"" +
                   method + "\" to call later");
        return;
    }
    // Due times are in scaled game time, so calls wait while the game is held. A negative delay
    // counts as 0, and the order number settles ties between equal due times.
    calls_.push_back({Handle<Component>(&c), method, std::move(argument), time_.time_ + std::max(0.0f, delay), interval,
                      callOrder_++});
}

// An empty method name matches all calls of the component.
void World::cancelCalls(const Component& c, std::string_view method) {
    auto match = [&](const DelayedCall& d) { return d.target.get() == &c && (method.empty() || d.method == method); };
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), match), calls_.end());
    // Calls being run have already left calls_, and runCalls is walking them by index, so they are
    // cancelled by clearing the target, not by erasing.
    if (runningCalls_)
        for (auto& d : *runningCalls_)
            if (match(d)) d.target.reset();
}

// Sees waiting calls only: a repeating call does not count while it runs, as it is put back
// afterwards.
bool World::hasCalls(const Component& c, std::string_view method) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& d) {
        return d.target.get() == &c && (method.empty() || d.method == method);
    });
}

void World::runCalls() {
    if (calls_.empty()) return;
    const double now = time_.time_ + kTimeSlack;
    std::vector<DelayedCall> due;
    // Calls still to come stay in front, in order; the due ones are moved out before any runs. A
    // call scheduled by one of them therefore waits for the next frame, even with no delay.
    auto split = std::stable_partition(calls_.begin(), calls_.end(), [&](const DelayedCall& d) { return d.due > now; });
    std::move(split, calls_.end(), std::back_inserter(due));
    calls_.erase(split, calls_.end());
    if (due.empty()) return;
    std::sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Lets cancelCalls reach the batch from inside a call.
    runningCalls_ = &due;
    for (size_t i = 0; i < due.size(); ++i) {
        Component* c = due[i].target.get();
        if (!c || c->destroying_) continue;
        if (const MethodInfo* m = c->type_->method(due[i].method)) m->call(*c, due[i].argument);
        // The target is tested again, because the call may have cancelled itself.
        if (due[i].interval > 0.0f && due[i].target) {
            DelayedCall again = due[i];
            // Counted from the due time, not from now, so repeats do not drift: due at 1.0 with
            // interval 0.5 and run at 1.02, the next is due at 1.5. A call runs at most once per
            // frame and catches up over the following frames.
            again.due += again.interval;
            again.order = callOrder_++;
            calls_.push_back(std::move(again));
        }
    }
    runningCalls_ = nullptr;
}

// ---------------------------------------------------------------- routines

void World::startRoutine(Component& c, Routine routine) {
    // Takes over the coroutine's frame from the routine object. It runs at once up to its first
    // wait and enters the list only if it is not finished by then.
    Routine::Handle h = routine.release();
    if (!h) return;
    RoutineEntry e{Handle<Component>(&c), h, 0.0, 0};
    if (resumeRoutine(e)) routines_.push_back(e);
}

bool World::resumeRoutine(RoutineEntry& e) {
    // Saved and restored, because a running routine may start another one.
    Routine::Handle previous = runningRoutine_;
    runningRoutine_ = e.handle;
    e.handle.resume();
    runningRoutine_ = previous;
    auto& p = e.handle.promise();
    if (p.error) {
        // The error lives in the coroutine's frame, so it is copied out before the frame is
        // destroyed.
        std::exception_ptr err = p.error;
        e.handle.destroy();
        e.handle = {};
        std::rethrow_exception(err);
    }
    if (e.handle.done() || e.dead) {
        e.handle.destroy();
        e.handle = {};
        return false;
    }
    // A wait in seconds sets a time and leaves resumeFrame at 0, which runRoutines takes as the
    // sign of a timed wait; any other wait resumes in the next frame.
    if (p.wait == Routine::promise_type::Wait::Seconds) {
        e.resumeAt = time_.time_ + p.seconds;
        e.resumeFrame = 0;
    } else {
        e.resumeAt = 0.0;
        e.resumeFrame = time_.frameCount_ + 1;
    }
    // Reset, so that an earlier wait in seconds is not read again at the next suspension.
    p.wait = Routine::promise_type::Wait::None;
    return true;
}

void World::stopRoutines(const Component& c) {
    for (auto& e : routines_) {
        if (e.owner.get() != &c) continue;
        e.dead = true;
        // A running coroutine cannot be destroyed from within itself; it is only marked, and its
        // frame goes once it has suspended.
        if (e.handle && e.handle != runningRoutine_) {
            e.handle.destroy();
            e.handle = {};
        }
    }
}

void World::runRoutines() {
    // Routines started during this loop have already run to their first wait and are looked at
    // from the next frame on.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy, because the resumed routine may start others and make the list reallocate.
        RoutineEntry e = routines_[i];
        if (e.dead || !e.handle) continue;
        Component* owner = e.owner.get();
        if (!owner || owner->destroying_) {
            e.handle.destroy();
            routines_[i].handle = {};
            routines_[i].dead = true;
            continue;
        }
        const bool due =
            e.resumeFrame > 0 ? time_.frameCount_ >= e.resumeFrame : time_.time_ + kTimeSlack >= e.resumeAt;
        if (!due) continue;
        const bool alive = resumeRoutine(e);
        // A routine may have been stopped while it ran (its owner destroyed itself).
        if (routines_[i].dead && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
        routines_[i] = e;
        if (!alive) routines_[i].dead = true;
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return e.dead; }),
                    routines_.end());
}

// ---------------------------------------------------------------- end of frame and scenes

void World::endFrame() {
    // Taken out before the hooks run: whatever they queue for destruction waits for the next
    // frame's end.
    auto pending = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& h : pending)
        if (GameObject* g = h.get()) destroyImmediate(*g);
    auto pendingComponents = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& h : pendingComponents)
        if (Component* c = h.get()) destroyImmediate(*c);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->endFrame();

    bool replaced = false;
    // Takes every load that is ready; if there are several, each replaces the one before and the
    // last stays.
    while (auto ready = loader_->takeReady()) {
        // A failed load leaves the current scene in place and only reports its error through the
        // load.
        if (ready->staged.empty() && !ready->error.empty()) {
            ready->load->error_ = ready->error;
            ready->load->failed_ = true;
            ready->load->done_ = true;
            continue;
        }
        replaceScene(std::move(ready->staged), ready->name, ready->load->buildIndex());
        replaced = true;
        ready->load->progress_ = 1.0f;
        // Set after the scene has been replaced, so whoever sees the load done finds the new scene
        // in the world.
        ready->load->done_ = true;
    }
    // Must come before the graveyards are cleared, since it asks the dead components whether they
    // are alive.
    compactHookLists();
    graveyard_.clear();
    componentGraveyard_.clear();
    if (replaced) returnFreedPages();
}

void World::compactHookLists() {
    if (!hookListsDirty_) return;
    hookListsDirty_ = false;
    auto dead = [](Component* c) { return !c->isAlive(); };
    for (auto& list : hookLists_) list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
    firstFrameQueue_.erase(std::remove_if(firstFrameQueue_.begin(), firstFrameQueue_.end(), dead),
                           firstFrameQueue_.end());
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const DelayedCall& d) { return !d.target; }),
                 calls_.end());
}

void World::replaceScene(std::vector<std::unique_ptr<GameObject>> staged, const std::string& name, int buildIndex) {
    // The old scene's hooks run before any object of the new one is registered, so neither scene
    // finds the other's objects, apart from kept ones.
    destroyRoots([](const GameObject& r) { return !r.keptAlive_; });
    time_.levelStart_ = time_.time_;
    activeBuildIndex_ = buildIndex;
    sceneStartFrame_ = time_.frameCount_ + 1;  // replaced after a frame (or before the first): the next is its first
    activeSceneName_ = name;
    // The scene's time, index and name are already set, so the hooks run in here see the new
    // scene. The systems hear of it last, when its objects are live.
    commit(staged);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneReplaced();
}

void World::setBuild(std::vector<std::string> scenePaths) { build_ = std::move(scenePaths); }

std::shared_ptr<SceneLoad> World::loadSceneFileAsync(const std::filesystem::path& file) {
    playedFile_ = file;
    auto load = std::make_shared<SceneLoad>(kSceneFileBuildIndex);
    // Made absolute first, because a bare file name has an empty parent path; this way it gives
    // the working directory.
    loader_->start(load, file, std::filesystem::absolute(file).parent_path());
    return load;
}

void World::playSceneFile(const std::filesystem::path& file) {
    SceneBuilder builder(*this, file.string());
    auto staged = builder.build(parseJsonFile(file), "");
    // Remembered only after the file was read and built, so one that throws leaves both the scene
    // and the file to replay as they were.
    playedFile_ = file;
    replaceScene(std::move(staged), file.stem().string(), kSceneFileBuildIndex);
}

std::shared_ptr<SceneLoad> World::loadSceneAsync(int buildIndex) {
    // This index stands for the scene file played last, which has no place in the build list.
    if (buildIndex == kSceneFileBuildIndex && !playedFile_.empty()) return loadSceneFileAsync(playedFile_);
    if (!hasBuildIndex(buildIndex)) {
        log::warning("Scene build index " + std::to_string(buildIndex) + " does not exist; loading build index " +
                     std::to_string(kFallbackBuildIndex) + " instead");
        buildIndex = kFallbackBuildIndex;
    }
    auto load = std::make_shared<SceneLoad>(buildIndex);
    // The fallback itself may be absent, as with an empty build. The caller then gets a load that
    // is already done and failed, not an exception.
    if (!hasBuildIndex(buildIndex)) {
        load->error_ = "the build has no scene " + std::to_string(buildIndex);
        log::error(load->error_);
        load->failed_ = true;
        load->done_ = true;
        return load;
    }
    loader_->start(load, assets_->resolve(build_[static_cast<size_t>(buildIndex)]));
    return load;
}

// Replaces the scene before returning, so the calling component may be destroyed by then, though
// its memory lasts to the end of the frame. Throws when even the fallback index does not exist.
void World::loadScene(int buildIndex) {
    if (buildIndex == kSceneFileBuildIndex && !playedFile_.empty()) return playSceneFile(playedFile_);
    if (!hasBuildIndex(buildIndex)) {
        log::warning("Scene build index " + std::to_string(buildIndex) + " does not exist; loading build index " +
                     std::to_string(kFallbackBuildIndex) + " instead");
        buildIndex = kFallbackBuildIndex;
        if (!hasBuildIndex(buildIndex)) throw std::out_of_range("the build has no scene " + std::to_string(buildIndex));
    }
    const std::filesystem::path file = assets_->resolve(build_[static_cast<size_t>(buildIndex)]);
    SceneBuilder builder(*this, file.string());
    // Read and built before anything is replaced, so a bad file throws with the current scene
    // untouched.
    auto staged = builder.build(parseJsonFile(file, InputKind::Scene, assetRootPath_), "");
    replaceScene(std::move(staged), file.stem().string(), buildIndex);
}

void World::loadSceneFile(const std::filesystem::path& file) {
    SceneBuilder builder(*this, file.string());
    builder.setLocalFolder(file.parent_path());
    auto staged = builder.build(parseJsonFile(file), "");
    // The index -1 marks a scene outside the build; playedFile_ is left as it was.
    replaceScene(std::move(staged), file.stem().string(), -1);
}

void World::loadSceneText(std::string_view json, std::string name, int buildIndex,
                          const std::filesystem::path& localFolder) {
    // The name serves both as the source given to the parser and builder and as the scene's name.
    SceneBuilder builder(*this, name);
    if (!localFolder.empty()) builder.setLocalFolder(localFolder);
    auto staged = builder.build(parseJsonText(json, name), "");
    replaceScene(std::move(staged), name, buildIndex);
}

}  // namespace kb
