/*
 * Plays the build's scenes one after another without a window and compares what each holds on
 * entry with what it held on its first visit. runSoak sets up the world, the traced progress store
 * and the ad settings, then starts SoakRun, whose loop runs drive, one world step, closeAds, and
 * then either sceneChanged or checkEntry and leaveIfDone. The Visit record carries the script and
 * the press under way between these methods and is replaced at a scene change. Findings go through
 * problem(), whose count decides the exit status in report().
 */
#include "app/Soak.h"

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsController.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/core/SceneLoader.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "game/Autopilot.h"
#include "game/Car_Select.h"
#include "game/CollectingEffectController.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "vehicle/VehicleCamera.h"

namespace kb::app {

void addSoakOptions(CLI::App& app, SoakOptions& soak) {
    app.add_option("--soak", soak.frames,
                   "Headless soak run of FRAMES frames: every scene of the build in turn, checked for leaks")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--soak-scene-frames", soak.sceneFrames,
                   "Soak: frames a scene may run before the soak leaves it (default 3600 for a level, 600 "
                   "for others)")
        ->check(CLI::PositiveNumber);
    app.add_option("--soak-rss-limit", soak.rssLimitKb,
                   "Soak: allowed growth of resident memory after the first cycle, in KB (default 1024)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--trace-writes", soak.traceWrites,
                   "Soak: append each progress write to this file, before it starts and once it returned");
}

namespace {

// ---------------------------------------------------------------- progress writes, traced

// Writes "write KIND KEY VALUE" before each write and "done" once it returned, each line with one write(2),
// so a process killed at any moment leaves whole lines for every write that had returned.
class TracingStore final : public PreferenceStore {
public:
    // Takes over both the wrapped store and the descriptor. With fd -1 nothing is traced, but
    // writes are still forwarded and counted.
    TracingStore(std::unique_ptr<PreferenceStore> inner, int fd) : inner_(std::move(inner)), fd_(fd) {}
    ~TracingStore() override {
        if (fd_ >= 0) ::close(fd_);
    }
    int getInt(std::string_view key) override { return inner_->getInt(key); }
    std::string getString(std::string_view key) override { return inner_->getString(key); }
    void setInt(std::string_view key, int value) override {
        // The trace line goes out first and "done" last, so a "write" line without its "done"
        // marks a write that was cut short or threw. Such a write is not counted either.
        trace("write int\t" + escape(key) + "\t" + std::to_string(value) + "\n");
        inner_->setInt(key, value);
        trace("done\n");
        ++writes_;
    }
    void setString(std::string_view key, std::string_view value) override {
        trace("write text\t" + escape(key) + "\t" + escape(value) + "\n");
        inner_->setString(key, value);
        trace("done\n");
        ++writes_;
    }
    bool flushAtClose() override { return inner_->flushAtClose(); }
    long long writes() const { return writes_; }

private:
    // Keeps a record on one line with tabs only between its fields. The backslash is escaped too,
    // so a real tab (written \t) can be told from a backslash followed by a "t" (written \\t).
    static std::string escape(std::string_view s) {
        std::string out;
        for (char c : s) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\n')
                out += "\\n";
            else
                out += c;
        }
        return out;
    }
    void trace(const std::string& line) {
        if (fd_ < 0) return;
        // A partly written line counts as a failure as well. Closing the file and setting fd_ to
        // -1 ends tracing for good, while the progress writes themselves go on.
        if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            log::error("cannot write the progress trace; tracing stops");
            ::close(fd_);
            fd_ = -1;
        }
    }
    std::unique_ptr<PreferenceStore> inner_;
    int fd_ = -1;
    long long writes_ = 0;
};

// ---------------------------------------------------------------- what a scene holds

long long residentKb() {
    // The second field of statm is the resident set in pages: with 4096-byte pages, 30000 pages
    // give 30000 * 4 = 120000 KB. The result is -1 when the file cannot be read.
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Being kept alive is asked of the root, so the walk goes to the top of the parent chain first; a
// child of a kept object thus counts as kept.
bool inKeptTree(const World& world, const GameObject& g) {
    const Transform* t = &g.transform();
    while (t->parent()) t = t->parent();
    return world.isKeptAlive(t->gameObject());
}

struct Census {
    long long sceneObjects = 0;  // objects of the running scene
    long long keptObjects = 0;   // objects kept alive across scene loads, with their children
    long long routines = 0;
    long long calls = 0;
    long long liveBanners = 0, liveInterstitials = 0;
    long long adSubscriptions = 0;  // handlers on the shared rewarded video
    bool strayCoinPool = false;     // a coin effect of a scene that is gone still holds its pool
};

Census census(World& world) {
    Census c;
    world.forEachObject([&](GameObject& g) {
        // Objects already on their way out would otherwise be counted as left behind.
        if (!g.isAlive() || g.isBeingDestroyed()) return;
        if (inKeptTree(world, g))
            ++c.keptObjects;
        else
            ++c.sceneObjects;
    });
    c.routines = static_cast<long long>(world.routineCount());
    c.calls = static_cast<long long>(world.pendingCallCount());
    if (auto* net = world.service<engine::AdOverlay>()) {
        c.liveBanners = net->liveAds(AdFormat::Banner);
        c.liveInterstitials = net->liveAds(AdFormat::Interstitial);
    }
    if (AdsController* ads = AdsController::instance.get(); ads && ads->rewardBasedVideo) {
        const auto& v = *ads->rewardBasedVideo;
        c.adSubscriptions = static_cast<long long>(v.OnAdLoaded.size() + v.OnAdFailedToLoad.size() +
                                                   v.OnAdClosed.size() + v.OnAdRewarded.size());
    }
    // The instance handle is static and not tied to a scene. The effect is stray when it sits in a
    // kept tree, or when the handle still resolves although the world finds no such component.
    if (CollectingEffectController* coins = CollectingEffectController::_instance.get())
        c.strayCoinPool = inKeptTree(world, coins->gameObject()) || !world.findFirst<CollectingEffectController>();
    return c;
}

// ---------------------------------------------------------------- scripted presses

Button* findButton(World& world, const std::string& name) {
    for (Button* b : world.findAll<Button>())
        if (b->gameObject().name() == name) return b;
    return nullptr;
}

// A button a player could press now: shown, interactable and on the screen.
std::optional<Vector2> pressPoint(World& world, Button& b) {
    if (!b.enabled() || !b.interactable || !b.gameObject().activeInHierarchy()) return std::nullopt;
    const UiRect* rect = b.gameObject().getComponent<UiRect>();
    if (!rect) return std::nullopt;
    const Rect r = rect->screenRect();
    const Vector2 c = r.center();
    const Vector2 screen = world.input().screenSize();
    // Written as a negated "greater than", so a NaN size is refused too. The far edges are
    // exclusive: on a screen 1280 wide, a centre at x 1280 is off the screen.
    if (!(r.width > 1.0f && r.height > 1.0f) || c.x < 0 || c.y < 0 || c.x >= screen.x || c.y >= screen.y)
        return std::nullopt;
    return c;
}

// One scripted press, with the button given by its game object's name.
struct Step {
    std::string button;
    bool leaves = false;  // the press makes the game load another scene
};

// Decides which presses a visit makes and how long it may last.
enum class SceneKind { Level, Garage, BikeGarage, Other };

// ---------------------------------------------------------------- the run

class SoakRun {
public:
    // Keeps references to the world and the options, so both must outlive the run; `store` is
    // borrowed and may be null. The world's build must be set by now, as its size fixes the number
    // of scenes.
    SoakRun(World& world, const SoakOptions& options, int start, TracingStore* store)
        : world_(world), options_(options), store_(store), scenes_(static_cast<int>(world.build().size())) {
        stats_.resize(static_cast<size_t>(scenes_));
        planned_ = start;
        if (options.sceneFrames > 0) levelFrames_ = sceneFrames_ = options.sceneFrames;
    }

    int run();

private:
    // The state of one stay in a scene. Its frame numbers are of two kinds: pressFrame counts in
    // frames of the whole run (frame_), waitUntil and leavingSince in frames of the visit.
    struct Visit {
        int buildIndex = -1;
        SceneKind kind = SceneKind::Other;
        bool extra = false;  // the game went here by itself, off the plan
        long long frames = 0;
        std::vector<Step> steps;
        size_t nextStep = 0;
        bool endStepsAdded = false;
        long long pressFrame = -1;  // the frame whose start releases the pointer
        Handle<Button> pressed;
        int pressClicks = 0;
        int pressTries = 0;
        bool pressArmed = false;      // a press was made; its release is checked after the frame
        long long waitUntil = 0;      // no press before this frame of the visit
        long long leavingSince = -1;  // a press that leaves the scene was made at this frame
    };
    // `first` is the yardstick for later visits and is set once; `low` and `high` serve only the
    // range printed by report(). They follow objects, routines and calls; their other members keep
    // the first visit's values.
    struct SceneStats {
        std::string name;
        int visits = 0;
        bool measured = false;
        Census first, low, high;
    };

    void sceneChanged();
    void checkEntry();
    void drive();
    void closeAds();
    void leaveIfDone();
    void addEndSteps();
    bool report();
    void problem(const std::string& line) {
        ++problems_;
        log::error("Soak: " + line);
    }

    World& world_;
    const SoakOptions& options_;
    TracingStore* store_;
    const int scenes_;
    // Frames a visit may take: a level (driven, finished, coins collected, car claimed) and any other scene.
    long long levelFrames_ = 3600;
    long long sceneFrames_ = 600;
    long long frame_ = 0;
    // The build index the soak wants next. It moves on in sceneChanged only when that scene really
    // became active, so a failed load is tried again.
    int planned_ = 0;
    int cycles_ = 0;
    // Lets checkEntry read memory once per cycle although it runs after each scene change.
    int cyclesReported_ = 0;
    long long sceneChanges_ = 0;
    Visit visit_;
    bool entryCheckDue_ = false;
    std::shared_ptr<SceneLoad> load_;
    // Kept per build index for the whole run, not per visit: a level is restarted after a crash
    // only once.
    std::map<int, int> crashRestarts_;
    std::vector<SceneStats> stats_;
    // -1 means not measured yet. keptAtWarmUp_ and rssWarmUp_ are fixed when the first cycle is
    // done, while rssCycle_ is renewed at each.
    long long keptAtWarmUp_ = -1, rssWarmUp_ = -1, warmUpFrame_ = -1, rssStart_ = -1, rssCycle_ = -1;
    double warmUpSeconds_ = 0.0;
    int problems_ = 0;
    int adsClosed_ = 0;
    long long presses_ = 0, leavingPresses_ = 0, soakLoads_ = 0;
    long long adSeenFrame_ = -1;
    Autopilot* autopilot_ = nullptr;
    std::chrono::steady_clock::time_point started_;
};

int SoakRun::run() {
    autopilot_ = &Autopilot::install(world_);
    started_ = std::chrono::steady_clock::now();
    rssStart_ = residentKb();
    world_.loadScene(planned_);
    sceneChanged();
    while (frame_ < options_.frames) {
        // Input is set before the step so that this frame sees it. closeAds runs after the step
        // and before sceneChanged, so a press that changed the scene is still booked to the visit
        // that made it.
        drive();
        world_.step();
        ++frame_;
        ++visit_.frames;
        closeAds();
        // The level clock reads exactly 0 at the end of the frame that swapped the scenes.
        // `continue` puts checkEntry off until one more frame has run.
        if (world_.time().timeSinceLevelLoad() == 0.0f) {
            sceneChanged();
            continue;
        }
        if (entryCheckDue_) checkEntry();
        leaveIfDone();
    }
    return report() ? 0 : 1;
}

// A new scene is active (at the end of the frame that replaced the old one).
void SoakRun::sceneChanged() {
    ++sceneChanges_;
    const int index = world_.activeSceneBuildIndex();
    if (load_ && load_->isDone()) load_.reset();
    Visit v;
    v.buildIndex = index;
    if (world_.findFirst<VehicleCamera>())
        v.kind = SceneKind::Level;
    else if (world_.findFirst<Car_Select>())
        v.kind = SceneKind::Garage;
    else if (world_.findFirst<Bike_Select>())
        v.kind = SceneKind::BikeGarage;
    if (index == planned_) {
        // With 5 scenes, entering index 4 gives (4 + 1) % 5 = 0 and completes a cycle, so cycles_
        // rises as the last scene is entered.
        planned_ = (planned_ + 1) % scenes_;
        if (planned_ == 0) ++cycles_;
    } else {
        // planned_ stays as it is, so the soak comes back to the scene it meant to visit once this
        // detour has had its short budget.
        v.extra = true;
    }
    switch (v.kind) {
        case SceneKind::Level:
            // The autopilot closes the race information; the camera views are switched there and back.
            v.steps = {{"ViewSwitch"}, {"ViewSwitch"}};
            v.waitUntil = 150;
            break;
        case SceneKind::Garage:
            // Browse and buy (when the coins suffice), back to the first car, which is always owned, and on
            // to the level choice with it (a car that is not owned hides that button).
            v.steps = {{"Next"}, {"Buy"}, {"Next"}, {"Buy"}, {"Prev"}, {"Prev"}, {"SettingsButton"}, {"SettingsClose"}};
            // planned_ has already moved on here. A planned garage at index 1 finds it at 2 and
            // gets the leaving press; as the last scene of the build it finds 0 and waits for the
            // soak to load the next one.
            if (!v.extra && index + 1 == planned_) v.steps.push_back({"Next_btn", true});
            v.waitUntil = 30;
            break;
        case SceneKind::BikeGarage:
            v.steps = {{"Next"}, {"Next"}, {"Prev"}};
            v.waitUntil = 30;
            break;
        case SceneKind::Other: break;
    }
    if (index >= 0 && index < scenes_) {
        SceneStats& s = stats_[static_cast<size_t>(index)];
        s.name = world_.activeSceneName();
        ++s.visits;
    }
    // closeAds has already settled a released press, so one still armed here has the pointer down;
    // without this the new scene would begin with the mouse button held.
    if (visit_.pressArmed) world_.input().releaseMouse(0);
    visit_ = std::move(v);
    entryCheckDue_ = true;
}

// One frame after a scene change: the old scene's routines and calls have ended, the new scene's first frame
// ran.
void SoakRun::checkEntry() {
    entryCheckDue_ = false;
    const Census c = census(world_);
    if (c.strayCoinPool)
        problem("a coin effect of a scene that is gone still holds its pool in " + world_.activeSceneName());
    if (c.liveBanners > 1 || c.liveInterstitials > 1)
        problem("ads left behind in " + world_.activeSceneName() + ": " + std::to_string(c.liveBanners) + " banners, " +
                std::to_string(c.liveInterstitials) + " interstitials");
    // Memory is compared at like moments: entering the first scene of a cycle. The warm-up is the first
    // cycle.
    if (cycles_ > cyclesReported_) {
        cyclesReported_ = cycles_;
        rssCycle_ = residentKb();
        char line[160];
#if defined(__GLIBC__)
        const struct mallinfo2 heap = mallinfo2();
        std::snprintf(line, sizeof line, "Soak: cycle %d done at frame %lld: resident %lld KB, heap in use %zu KB",
                      cycles_, frame_, rssCycle_, (heap.uordblks + heap.hblkhd) / 1024);
#else
        std::snprintf(line, sizeof line, "Soak: cycle %d done at frame %lld: resident %lld KB", cycles_, frame_,
                      rssCycle_);
#endif
        log::info(line);
        // The first finished cycle sets the marks for later ones; growth up to this point is not
        // judged.
        if (warmUpFrame_ < 0) {
            warmUpFrame_ = frame_;
            rssWarmUp_ = rssCycle_;
            keptAtWarmUp_ = c.keptObjects;
            warmUpSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        }
    }
    // Compared with the warm-up rather than with the last entry, so a slow growth of one object
    // per cycle shows as well.
    if (keptAtWarmUp_ >= 0 && c.keptObjects > keptAtWarmUp_)
        problem("objects kept across scene loads grew from " + std::to_string(keptAtWarmUp_) + " to " +
                std::to_string(c.keptObjects) + " (entering " + world_.activeSceneName() + ")");
    const int index = visit_.buildIndex;
    if (index < 0 || index >= scenes_) return;
    SceneStats& s = stats_[static_cast<size_t>(index)];
    if (!s.measured) {
        s.measured = true;
        s.first = s.low = s.high = c;
        return;
    }
    // Any rise above the first visit is a problem, with no tolerance: 120 objects at first and 121
    // now is reported, while 119 is not and leaves the yardstick at 120.
    auto grew = [&](const char* what, long long first, long long now) {
        if (now > first)
            problem(s.name + " (build index " + std::to_string(index) + ", visit " + std::to_string(s.visits) + "): " +
                    what + " " + std::to_string(now) + " on entry, " + std::to_string(first) + " on the first visit");
    };
    grew("scene objects", s.first.sceneObjects, c.sceneObjects);
    grew("routines", s.first.routines, c.routines);
    grew("delayed calls", s.first.calls, c.calls);
    grew("rewarded-video handlers", s.first.adSubscriptions, c.adSubscriptions);
    s.low.sceneObjects = std::min(s.low.sceneObjects, c.sceneObjects);
    s.high.sceneObjects = std::max(s.high.sceneObjects, c.sceneObjects);
    s.low.routines = std::min(s.low.routines, c.routines);
    s.high.routines = std::max(s.high.routines, c.routines);
    s.low.calls = std::min(s.low.calls, c.calls);
    s.high.calls = std::max(s.high.calls, c.calls);
}

void SoakRun::addEndSteps() {
    visit_.endStepsAdded = true;
    const Autopilot::Run& r = autopilot_->run();
    if (r.finished) {
        // Coins to the display, then the claim panel, and claiming loads the next level.
        visit_.steps.push_back({"Collect"});
        visit_.steps.push_back({"ClaimCars"});
        visit_.steps.push_back({"Claim", true});
    } else if (r.crashed && crashRestarts_[visit_.buildIndex]++ == 0) {
        // The post-increment lets only the first crash at this build index through: the count goes
        // from 0 to 1 and the step is added. At the next crash it is already 1, and the visit just
        // uses up its frames.
        visit_.steps.push_back({"Crash_restart", true});
    }
}

// Scripted input for this frame: one press at a time, released on the next frame.
void SoakRun::drive() {
    Input& in = world_.input();
    Visit& v = visit_;
    // While a press is armed nothing else is pressed. For a press made in frame 40, pressFrame is
    // 41: the step of frame 40 sees the pointer down, the step of frame 41 sees it up, and
    // closeAds then judges the press.
    if (v.pressArmed) {
        if (v.pressFrame >= 0 && frame_ >= v.pressFrame) {
            in.releaseMouse(0);
            v.pressFrame = -1;
        }
        return;
    }
    // The build index is compared so that a result the autopilot still holds from another level is
    // not taken for this one.
    if (v.kind == SceneKind::Level && !v.endStepsAdded && autopilot_->run().buildIndex == v.buildIndex &&
        (autopilot_->run().finished || autopilot_->run().crashed))
        addEndSteps();
    if (v.nextStep >= v.steps.size() || v.frames < v.waitUntil) return;
    const Step& step = v.steps[v.nextStep];
    Button* b = findButton(world_, step.button);
    if (!b) {
        // In a level a missing button is waited for until the end steps are in, then skipped, so a
        // leftover view switch cannot hold up the finish buttons. Elsewhere it is skipped at once.
        if (v.kind != SceneKind::Level || v.endStepsAdded) ++v.nextStep;  // not in this scene
        return;
    }
    const std::optional<Vector2> at = pressPoint(world_, *b);
    // A button that cannot be pressed yet is looked at again each frame, without a limit of its
    // own; the visit's budget ends the wait.
    if (!at) return;  // not shown yet
    in.movePointer(*at);
    in.pressMouse(0);
    v.pressed = b;
    v.pressArmed = true;
    v.pressClicks = b->clickCount();
    v.pressFrame = frame_ + 1;
}

// After each frame: a press that was released is checked, ads on screen are closed as a player would.
void SoakRun::closeAds() {
    Visit& v = visit_;
    if (v.pressArmed && v.pressFrame < 0) {
        v.pressArmed = false;
        const Step& step = v.steps[v.nextStep];
        Button* b = v.pressed.get();
        const bool clicked = b && b->clickCount() > v.pressClicks;
        v.pressed = {};
        // A miss leaves nextStep and waitUntil alone, so drive can repeat the same press from the
        // next frame on; the third miss gives the step up.
        if (clicked || ++v.pressTries >= 3) {
            if (!clicked)
                log::warning("Soak: the button \"" + step.button + "\" in " + world_.activeSceneName() +
                             " did not take three presses");
            if (clicked) ++presses_;
            if (clicked && step.leaves) v.leavingSince = v.frames, ++leavingPresses_;
            ++v.nextStep;
            v.pressTries = 0;
            v.waitUntil = v.frames + 20;
        }
    }
    auto* net = world_.service<engine::AdOverlay>();
    if (!net) return;
    const auto ad = net->fullScreenAd();
    if (!ad) {
        adSeenFrame_ = -1;
        return;
    }
    // Remembers when the ad was first seen: an interstitial seen at frame 500 may be closed from
    // frame 560 on, which is one second at the default frame time of 1/60 s.
    if (adSeenFrame_ < 0) adSeenFrame_ = frame_;
    // An interstitial is looked at for a second; a rewarded video is watched to its end.
    const bool done = ad->format == AdFormat::RewardedVideo ? ad->rewardEarned : frame_ - adSeenFrame_ >= 60;
    if (done && net->pointerPressed(ad->closeButton.center())) {
        ++adsClosed_;
        adSeenFrame_ = -1;
    }
}

// The soak moves on when the visit has had its frames, unless a load it or the game started is under way.
void SoakRun::leaveIfDone() {
    if (load_) {
        // A failed load counts as a problem but does not end the run: planned_ is unchanged, so a
        // later call asks for the same scene again.
        if (load_->isDone()) {
            if (load_->failed())
                problem("the load of build index " + std::to_string(load_->buildIndex()) +
                        " failed: " + load_->error());
            load_.reset();
        }
        return;
    }
    Visit& v = visit_;
    // The game leaves by itself within a few seconds of such a press (its loads wait, then read).
    if (v.leavingSince >= 0 && v.frames - v.leavingSince < 600) return;
    // A scene the game chose itself gets 60 frames, or sceneFrames_ if that is smaller: with
    // --soak-scene-frames 30 it gets 30, like the others.
    const long long budget = v.extra                      ? std::min<long long>(60, sceneFrames_)
                             : v.kind == SceneKind::Level ? levelFrames_
                                                          : sceneFrames_;
    // An armed press delays leaving, so its release is handled in the scene where it was made.
    if (v.frames < budget || v.pressArmed) return;
    load_ = world_.loadSceneAsync(planned_);
    ++soakLoads_;
}

bool SoakRun::report() {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    const long long rssEnd = residentKb();
    const Census end = census(world_);
    char line[256];
    std::snprintf(line, sizeof line, "Soak: %lld frames in %.1f s (%.0f frames per second), %d cycles", frame_, seconds,
                  seconds > 0 ? static_cast<double>(frame_) / seconds : 0.0, cycles_);
    log::info(line);
    std::snprintf(line, sizeof line,
                  "Soak: %lld scene changes (%lld loads started by the soak, %lld buttons that leave pressed), "
                  "%lld button presses, %d ads closed",
                  sceneChanges_, soakLoads_, leavingPresses_, presses_, adsClosed_);
    log::info(line);
    for (int i = 0; i < scenes_; ++i) {
        const SceneStats& s = stats_[static_cast<size_t>(i)];
        if (!s.measured) {
            if (cycles_ >= 1) problem("build index " + std::to_string(i) + " was never visited");
            continue;
        }
        std::snprintf(line, sizeof line,
                      "Soak: %2d %-24s %4d visits; on entry %lld..%lld objects, %lld..%lld routines, %lld..%lld calls",
                      i, s.name.c_str(), s.visits, s.low.sceneObjects, s.high.sceneObjects, s.low.routines,
                      s.high.routines, s.low.calls, s.high.calls);
        log::info(line);
    }
    std::snprintf(line, sizeof line, "Soak: %lld objects kept across scene loads, %lld progress writes",
                  end.keptObjects, store_ ? store_->writes() : 0LL);
    log::info(line);
    // After a single cycle rssCycle_ and rssWarmUp_ are the same reading, so their difference
    // would be 0 whatever the game did.
    if (cycles_ < 2) {
        std::snprintf(line, sizeof line,
                      "Soak: resident memory %lld KB at the start, %lld KB at the end; growth not judged: the run "
                      "ended before two whole cycles",
                      rssStart_, rssEnd);
        log::info(line);
    } else {
        // Both readings were taken by checkEntry at the same point of a cycle. rssEnd is only
        // printed, because the run may end in any scene and at any moment of a visit.
        const long long growth = rssCycle_ - rssWarmUp_;
        std::snprintf(line, sizeof line,
                      "Soak: resident memory %lld KB at the start, %lld KB after the warm-up (frame %lld, %.1f s), "
                      "%lld KB after cycle %d: %+lld KB; %lld KB at the end",
                      rssStart_, rssWarmUp_, warmUpFrame_, warmUpSeconds_, rssCycle_, cycles_, growth, rssEnd);
        log::info(line);
#if defined(__SANITIZE_ADDRESS__)
        // Freed memory waits in the sanitizer's quarantine, so resident memory says nothing here; the leak
        // checker looks at the heap when the process ends.
        log::info("Soak: resident memory is not judged under AddressSanitizer");
#else
        if (growth >= options_.rssLimitKb)
            problem("resident memory grew by " + std::to_string(growth) + " KB after the warm-up (limit " +
                    std::to_string(options_.rssLimitKb) + " KB)");
#endif
    }
    if (problems_ == 0) log::info("Soak: nothing left behind");
    // Read last, since the checks above can add problems of their own.
    return problems_ == 0;
}

}  // namespace

int runSoak(const RunOptions& options, const SoakOptions& soak) {
    try {
        // Seeded before the world is created, so random draws made while it is set up and loaded
        // follow the seed.
        if (options.seed) random::setSeed(*options.seed);
        auto world = std::make_unique<World>(options.assetDir.empty() ? std::filesystem::path()
                                                                      : std::filesystem::path(options.assetDir));
        world->setBuild(readBuildFile(world->assetRoot() / "build.json"));
        // SoakRun takes planned_ modulo the number of scenes, which must not be 0.
        if (world->build().empty()) throw std::runtime_error("the build has no scenes");
        const std::filesystem::path dir = engine::dataDirOrDefault(
            options.dataDir.empty() ? std::nullopt : std::optional<std::filesystem::path>(options.dataDir));
        int fd = -1;
        if (!soak.traceWrites.empty()) {
            fd = ::open(soak.traceWrites.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd < 0) throw std::runtime_error("cannot open the write trace " + soak.traceWrites);
        }
        // Shared between the world and this function. The run borrows a plain pointer, which
        // `store` keeps valid until after the report.
        auto store = std::make_shared<TracingStore>(engine::openPlayerStore(dir), fd);
        // In place before SoakRun loads the first scene, so what the scenes save through this
        // service is traced.
        world->setService<PreferenceStore>(store);
        world->setFixedFrameTime(static_cast<float>(options.frameTime));
        if (!options.adSettings.empty())
            if (auto* net = world->service<engine::SimulatedAdNetwork>())
                net->configure(engine::parseAdSettings(options.adSettings));
        const int start = world->hasBuildIndex(options.scene) ? options.scene : 0;
        SoakRun run(*world, soak, start, store.get());
        // A soak without problems still ends as a failure when held-back progress could not be
        // written.
        return withProgressSaved(*world, run.run());
    } catch (const std::exception& e) {
        std::cerr << "kerbstone: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace kb::app
