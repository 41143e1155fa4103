/*
 * Plays the part of an ad network inside the process. A load draws its outcome at once on the main
 * thread and posts it to an inbox with a due time; a worker, or raiseDue when threads are
 * disabled, moves it to the outbox when due, and deliverEvents hands it to the ad, which raises
 * the game's events. Rewards and closes travel the same path. Ads and handlers stay on the main
 * thread, while inboxes and outbox are shared under one mutex. Each frame needs advance before
 * deliverEvents for a reward to have a chance of arriving in that frame.
 */
#include "engine/ads/SimulatedAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <queue>
#include <random>
#include <stdexcept>
#include <thread>

#include "engine/ads/AdNetworkPump.h"
#include "engine/core/WorkerThreads.h"

namespace kb::engine {
namespace {
using Clock = std::chrono::steady_clock;
// Both sizes are in points; closeButton() multiplies them by pixelsPerPoint, so at a ratio of 2
// the button is 96 pixels wide.
constexpr float kCloseButtonSize = 48.0f;
constexpr float kCloseButtonMargin = 16.0f;
}  // namespace

// ---------------------------------------------------------------- ads

struct SimAd;

// One outcome on its way to an ad. The target is weak, so a waiting event does not keep an ad
// alive that the game has let go.
struct QueuedEvent {
    enum class Kind { Loaded, FailedToLoad, Closed, Rewarded };
    std::weak_ptr<SimAd> target;
    Kind kind = Kind::Loaded;
    std::uint64_t generation = 0;  // load results: the load they answer
    std::string message;
    // A showing event (closed, rewarded) keeps its order among those of its ad.
    bool showing() const { return kind == Kind::Closed || kind == Kind::Rewarded; }
};

// What the three formats share. Everything here is touched on the main thread only.
struct SimAd : std::enable_shared_from_this<SimAd> {
    // The network is held weakly because an ad may outlive it; its methods lock net and skip the
    // network's part when that fails. Ads must be owned by a shared_ptr, since events and showings
    // take weak_from_this().
    SimAd(AdFormat f, std::string id, std::weak_ptr<SimulatedAdNetwork::Impl> n)
        : format(f), adUnitId(std::move(id)), net(std::move(n)) {}
    virtual ~SimAd() = default;
    virtual void deliver(const QueuedEvent& e) = 0;

    // A load answers only if no later load has started since.
    bool current(const QueuedEvent& e) const { return e.generation == generation && loading; }

    AdFormat format;
    std::string adUnitId;
    std::weak_ptr<SimulatedAdNetwork::Impl> net;
    // Goes up with each load, so the answer to an earlier load no longer matches and is dropped.
    std::uint64_t generation = 0;
    bool loading = false;
    bool loaded = false;  // holds an ad that has not been used up
    bool destroyed = false;
    bool testAd = false;
    std::chrono::steady_clock::time_point lastShowingDue{};  // when its latest showing event is raised
};

struct SimBanner;
struct SimInterstitial;
struct SimRewarded;

// State shared by the network object and its ads, which hold it weakly. Workers capture a raw
// pointer to it, so they must be joined before its members are destroyed; the destructor does this
// through stop().
class SimulatedAdNetwork::Impl : public std::enable_shared_from_this<Impl> {
public:
    // Copies the identifier and test flag at show time, because a rewarded video can be loaded
    // again with another identifier while this showing is on screen.
    struct Showing {
        std::weak_ptr<SimAd> ad;
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        bool testAd = false;
        float countdown = 0.0f;
        bool rewardEarned = false;
    };
    struct Job {
        Clock::time_point due;
        std::uint64_t seq = 0;
        QueuedEvent event;
    };
    struct Held {
        QueuedEvent event;
        int frames = 0;  // deliveries it still waits
    };
    // priority_queue puts the greatest element on top, so the comparison is reversed to bring up
    // the earliest due time. On equal times the lower seq wins, which keeps the order of posting.
    struct Later {
        bool operator()(const Job& a, const Job& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
    };
    using Inbox = std::priority_queue<Job, std::vector<Job>, Later>;

    explicit Impl(Settings s) { configure(std::move(s)); }
    ~Impl() { stop(); }

    // Besides replacing the settings this restarts both random streams and the failure counts, so
    // a run repeats from here. Outcomes already queued stay queued.
    void configure(Settings s) {
        settings = std::move(s);
        // The thread count is used as a divisor and its remainder as an index into inboxes, so it
        // must lie from 1 to kMaxThreads.
        settings.threads = std::clamp(settings.threads, 1, kMaxThreads);
        settings.lateFrames = std::max(settings.lateFrames, 0);
        rng.seed(settings.seed);
        chaos.seed(settings.seed ^ 0x9e3779b97f4a7c15ull);
        loadsByFailKey.clear();
        // Workers read racingThreads under the mutex, so it is written under it too.
        std::lock_guard lock(mutex);
        racingThreads = settings.threads > 1;
    }

    void startLoad(SimAd& ad, const AdRequest& request);
    void post(QueuedEvent e, double delaySeconds);
    void run(int thread);
    void raiseDue();  // without threads: what the network threads would have raised by now
    void stop();
    // The caller must hold the mutex. Idle means that each outcome has been raised; the outbox may
    // still hold some for deliverEvents.
    bool idleLocked() const {
        return inTransit == 0 && std::all_of(inboxes.begin(), inboxes.end(), [](const Inbox& q) { return q.empty(); });
    }
    std::vector<QueuedEvent> holdBack(std::vector<QueuedEvent> events);
    void shuffleKeepingShowingOrder(std::vector<QueuedEvent>& events);
    // The log drops its oldest record once it is full, while loadCounts goes on counting, so
    // totals stay right after records are gone.
    void logLoad(LoadRecord record) {
        ++loadCounts[static_cast<size_t>(record.format)];
        if (loadLog.size() == kLoadLogSize) loadLog.pop_front();
        loadLog.push_back(std::move(record));
    }
    void showFullScreen(SimAd& ad);
    void removeFullScreen(const SimAd* ad);
    // Sits in the top right of the safe area, or of the screen when no safe area is given. On a
    // 1280 by 720 screen at ratio 1 the corner is at x = 1280 - 16 - 48 = 1216 and y = 720 - 16 -
    // 48 = 656.
    Rect closeButton() const {
        const float size = kCloseButtonSize * pixelsPerPoint, margin = kCloseButtonMargin * pixelsPerPoint;
        const Rect area = safe.width > 0 && safe.height > 0 ? safe : Rect{0, 0, screen.x, screen.y};
        return {area.x + area.width - margin - size, area.y + area.height - margin - size, size, size};
    }

    // --- main thread ---
    Settings settings;
    std::map<std::string, int, std::less<>> loadsByFailKey;
    std::mt19937_64 rng;
    Vector2 screen{1280, 720};
    float pixelsPerPoint = 1.0f;
    Rect safe{0, 0, 0, 0};  // none given: the whole screen
    std::vector<std::weak_ptr<SimBanner>> banners;
    std::vector<std::weak_ptr<SimInterstitial>> interstitials;
    std::shared_ptr<SimRewarded> rewarded;
    std::deque<Showing> fullScreen;  // the front one is on screen
    std::deque<LoadRecord> loadLog;
    int loadCounts[3] = {0, 0, 0};
    std::mt19937_64 chaos;   // draws of the hostile settings, apart from the fill draws
    std::vector<Held> held;  // raised outcomes held back for later frames

    // --- shared with the network thread ---
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    // Sized for the maximum from the start: a running worker keeps a reference to its inbox, which
    // a resize would break. Outcomes in a high inbox also still get raised after the thread count
    // is lowered.
    std::vector<Inbox> inboxes = std::vector<Inbox>(kMaxThreads);  // one per network thread
    std::vector<QueuedEvent> outbox;
    int inTransit = 0;  // taken from an inbox, not yet in the outbox
    bool racingThreads = false;
    std::uint64_t nextSeq = 0;
    bool stopping = false;
    // Fixed at construction. When false no worker starts, and deliverEvents and waitUntilIdle call
    // raiseDue instead.
    const bool threaded = workerThreadsEnabled();
    std::vector<std::thread> workers = std::vector<std::thread>(kMaxThreads);
};

struct SimBanner final : BannerView, SimAd {
    SimBanner(std::string id, AdSize s, AdPosition p, std::weak_ptr<SimulatedAdNetwork::Impl> n)
        : SimAd(AdFormat::Banner, std::move(id), std::move(n)), size(s), position(p) {}

    void loadAd(const AdRequest& request) override {
        if (destroyed) return;
        if (auto n = net.lock()) n->startLoad(*this, request);
    }
    // Records the wish to be seen, even before a load has succeeded; the banner then appears as
    // soon as one does.
    void show() override {
        if (!destroyed) shown = true;
    }
    void hide() override { shown = false; }
    // Clearing loading makes current() refuse a load result still under way.
    void destroy() override {
        destroyed = true;
        shown = false;
        loading = loaded = false;
    }
    // A reloading banner keeps showing the ad it has.
    bool isVisible() const override { return !destroyed && shown && loaded; }

    void deliver(const QueuedEvent& e) override {
        if (!current(e)) return;
        // Cleared before the event is raised, because a handler may call loadAd again; clearing it
        // afterwards would make that new load's answer look stale.
        loading = false;
        if (e.kind == QueuedEvent::Kind::Loaded) {
            loaded = true;
            OnAdLoaded.raise();
        } else if (e.kind == QueuedEvent::Kind::FailedToLoad) {
            // loaded is left as it was, so a failed reload keeps the earlier ad on screen.
            OnAdFailedToLoad.raise(e.message);
        }
    }

    AdSize size;
    AdPosition position;
    bool shown = false;
};

// The events of a full-screen ad (interstitial or rewarded video): load results only for the current load,
// the close always, the reward for ads that have one.
template <class Ad>
void deliverFullScreen(SimAd& state, Ad& ad, const QueuedEvent& e) {
    switch (e.kind) {
        case QueuedEvent::Kind::Loaded:
            // Skips answers to a superseded load and, since destroy() clears loading, to an ad
            // destroyed meanwhile.
            if (!state.current(e)) return;
            state.loading = false;
            state.loaded = true;
            ad.OnAdLoaded.raise();
            break;
        case QueuedEvent::Kind::FailedToLoad:
            if (!state.current(e)) return;
            state.loading = false;
            ad.OnAdFailedToLoad.raise(e.message);
            break;
        case QueuedEvent::Kind::Closed: ad.OnAdClosed.raise(); break;
        case QueuedEvent::Kind::Rewarded:
            // The requires test is made at compile time, so the template also compiles for an ad
            // type without this event, and the reward is then ignored.
            if constexpr (requires { ad.OnAdRewarded; }) ad.OnAdRewarded.raise(AdReward{"reward", 1.0});
            break;
    }
}

struct SimInterstitial final : InterstitialAd, SimAd {
    SimInterstitial(std::string id, std::weak_ptr<SimulatedAdNetwork::Impl> n)
        : SimAd(AdFormat::Interstitial, std::move(id), std::move(n)) {}

    void loadAd(const AdRequest& request) override {
        if (destroyed) return;
        if (auto n = net.lock()) n->startLoad(*this, request);
    }
    bool isLoaded() const override { return !destroyed && loaded; }
    // One load pays for one showing: a second call without a new load does nothing. If another
    // full-screen ad is up, this one queues behind it.
    void show() override {
        if (!isLoaded()) return;
        loaded = false;  // used up
        if (auto n = net.lock()) n->showFullScreen(*this);
    }
    // Takes the ad off the screen or out of the queue without posting a Closed event, so
    // OnAdClosed is not raised for it.
    void destroy() override {
        if (destroyed) return;
        destroyed = true;
        loading = loaded = false;
        if (auto n = net.lock()) n->removeFullScreen(this);
    }

    void deliver(const QueuedEvent& e) override { deliverFullScreen(*this, *this, e); }
};

// Has no destroy() of its own and no fixed identifier: the network keeps one instance, and each
// load names the ad unit.
struct SimRewarded final : RewardBasedVideoAd, SimAd {
    explicit SimRewarded(std::weak_ptr<SimulatedAdNetwork::Impl> n)
        : SimAd(AdFormat::RewardedVideo, {}, std::move(n)) {}

    void loadAd(const AdRequest& request, const std::string& id) override {
        // Must precede startLoad, which looks up settings and test status by this identifier.
        adUnitId = id;
        if (auto n = net.lock()) n->startLoad(*this, request);
    }
    bool isLoaded() const override { return loaded; }
    void show() override {
        if (!loaded) return;
        loaded = false;
        if (auto n = net.lock()) n->showFullScreen(*this);
    }

    void deliver(const QueuedEvent& e) override { deliverFullScreen(*this, *this, e); }
};

// ---------------------------------------------------------------- network internals

namespace {
bool isTestId(std::string_view id) {
    return id == SimulatedAdNetwork::kTestBannerId || id == SimulatedAdNetwork::kTestInterstitialId ||
           id == SimulatedAdNetwork::kTestRewardedId;
}
// Settings built in code skip the parser's checks, so times are bounded here before any clock
// arithmetic. Negative values and values that are not finite become 0.
double sanitizedSeconds(double s) { return std::isfinite(s) ? std::clamp(s, 0.0, kMaxAdSeconds) : 0.0; }
}  // namespace

// Decides the outcome right away and posts it with the unit's latency. The new generation cancels
// the answer to any earlier load of the same ad.
void SimulatedAdNetwork::Impl::startLoad(SimAd& ad, const AdRequest& request) {
    ++ad.generation;
    ad.loading = true;
    // A rewarded video reloading while it is on screen keeps its showing; the new ad waits for the next show.
    ad.testAd = request.namesTestDevice(AdRequest::kTestDeviceSimulator) || isTestId(ad.adUnitId);
    logLoad({ad.format, ad.adUnitId, request.testDevices()});

    // Defaults, then the format's entry, then the ad unit's own.
    UnitSettings unit = settings.defaults;
    // Names the counter behind "the first N loads fail". It follows the entry that supplied the
    // fail value: with "fail=banner:2" the banner units share one count, while a unit with its own
    // fail entry has its own. "*" stands for the defaults.
    std::string failKey = "*";
    auto apply = [&](std::string_view key) {
        auto it = settings.units.find(key);
        if (it == settings.units.end()) return;
        if (it->second.fillRate) unit.fillRate = *it->second.fillRate;
        if (it->second.latency) unit.latency = *it->second.latency;
        if (it->second.fail) {
            unit.fail = *it->second.fail;
            failKey = std::string(key);
        }
    };
    apply(adFormatName(ad.format));
    if (!ad.adUnitId.empty()) apply(ad.adUnitId);

    QueuedEvent e;
    e.target = ad.weak_from_this();
    e.generation = ad.generation;
    e.kind = QueuedEvent::Kind::FailedToLoad;
    // The count starts at 1, so with fail = 2 loads 1 and 2 fail and load 3 goes on to the fill
    // draw; with fail = 0 the test does not hold.
    const int n = ++loadsByFailKey[failKey];
    if (ad.adUnitId.empty()) {
        e.message = "Invalid ad unit identifier";
    } else if (unit.fail < 0 || n <= unit.fail) {
        e.message = "Network error (injected failure)";
    } else {
        const double fill = std::isfinite(unit.fillRate) ? std::clamp(unit.fillRate, 0.0, 1.0) : 0.0;
        // The draw lies from 0 up to but not including 1, so a rate of 0 serves nothing and a rate
        // of 1 serves each load. It is made at those rates too, so changing a rate does not shift
        // the draws of later loads.
        const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        if (draw < fill)
            e.kind = QueuedEvent::Kind::Loaded;
        else
            e.message = "No fill";
    }
    post(std::move(e), sanitizedSeconds(unit.latency));
}

// Main thread.
void SimulatedAdNetwork::Impl::post(QueuedEvent e, double delaySeconds) {
    // Jitter comes from the separate chaos stream, so switching it on leaves the fill results as
    // they were.
    if (settings.jitter > 0.0)
        delaySeconds += std::uniform_real_distribution<double>(0.0, sanitizedSeconds(settings.jitter))(chaos);
    auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds));
    const int threads = settings.threads;
    std::shared_ptr<SimAd> ad = e.target.lock();
    size_t thread = 0;
    if (e.showing() && ad) {
        // One thread raises an ad's showing events, in the order they are due.
        due = std::max(due, ad->lastShowingDue);
        ad->lastShowingDue = due;
        thread = std::hash<const void*>()(ad.get()) % static_cast<size_t>(threads);
    }
    {
        std::lock_guard lock(mutex);
        // Tested under the lock that stop() takes to set it, so no worker can start after stop()
        // has begun joining them.
        if (stopping) return;
        const std::uint64_t seq = nextSeq++;
        // Load results go round the threads in turn: with 4 threads, seq 5 goes to thread 1.
        if (!e.showing()) thread = seq % static_cast<size_t>(threads);
        inboxes[thread].push(Job{due, seq, std::move(e)});
        // A worker starts with the first outcome for its inbox. It waits for the mutex in run()
        // until this block ends.
        if (threaded && !workers[thread].joinable())
            workers[thread] = std::thread([this, thread] { run(static_cast<int>(thread)); });
    }
    // The workers share one condition variable, so waking just one could reach a worker whose
    // inbox did not change.
    wake.notify_all();
}

// A network thread: raises each outcome of its inbox when it is due. It never calls game code. With several
// threads, each raises with a little work of its own between taking an outcome and queuing it, so that they race.
void SimulatedAdNetwork::Impl::run(int thread) {
    std::minstd_rand work(static_cast<unsigned>(thread) + 1);
    std::unique_lock lock(mutex);
    Inbox& inbox = inboxes[static_cast<size_t>(thread)];
    while (!stopping) {
        if (inbox.empty()) {
            if (idleLocked()) idle.notify_all();
            // Needs no predicate: after any wake-up, spurious or not, the loop looks at stopping
            // and the inbox again.
            wake.wait(lock);
            continue;
        }
        // Copied, because the wait below releases the lock and a push may then reorder the inbox.
        // The same push wakes this thread, so an earlier outcome is not slept through.
        const auto due = inbox.top().due;
        if (Clock::now() < due) {
            wake.wait_until(lock, due);
            continue;
        }
        // top() gives const access, so the event is copied before the pop.
        QueuedEvent e = inbox.top().event;
        inbox.pop();
        if (racingThreads) {
            // While the lock is released the event is in neither queue; this count stops
            // idleLocked() and pendingEvents() from missing it.
            ++inTransit;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(work() % 50));
            lock.lock();
            --inTransit;
        }
        outbox.push_back(std::move(e));
        if (idleLocked()) idle.notify_all();
    }
}

// Each inbox is emptied in order of due time, one inbox after the other. The time is read once, so
// one call raises a fixed set of outcomes.
void SimulatedAdNetwork::Impl::raiseDue() {
    std::lock_guard lock(mutex);
    const auto now = Clock::now();
    for (Inbox& inbox : inboxes) {
        while (!inbox.empty() && inbox.top().due <= now) {
            outbox.push_back(inbox.top().event);
            inbox.pop();
        }
    }
}

void SimulatedAdNetwork::Impl::stop() {
    {
        // Setting the flag under the lock means a worker cannot miss the wake-up between testing
        // it and starting to wait. Outcomes still in the inboxes are not raised. A second call
        // finds nothing left to join.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    idle.notify_all();
    for (std::thread& w : workers)
        if (w.joinable()) w.join();
}

// Main thread: which of the raised outcomes are delivered this frame, the others waiting a few more frames.
std::vector<QueuedEvent> SimulatedAdNetwork::Impl::holdBack(std::vector<QueuedEvent> events) {
    // Held outcomes must still run down after lateFrames is set back to 0, so the shortcut needs
    // both to be empty.
    if (settings.lateFrames <= 0 && held.empty()) return events;
    // Counts down before new outcomes join. One that draws 2 is kept now, stands at 1 on the next
    // call and is delivered on the one after.
    for (Held& h : held) --h.frames;
    std::uniform_int_distribution<int> frames(0, settings.lateFrames);
    for (QueuedEvent& e : events) {
        int wait = frames(chaos);
        if (e.showing()) {
            const auto ad = e.target.lock();
            // A close must not overtake its ad's reward, so it waits at least as long as any
            // showing event of that ad already held, including those added earlier in this loop.
            for (const Held& h : held)
                if (h.event.showing() && ad && h.event.target.lock() == ad) wait = std::max(wait, h.frames);
        }
        held.push_back({std::move(e), wait});
    }
    std::vector<QueuedEvent> due;
    std::vector<Held> still;
    // held is in order of arrival and this pass keeps it, so events that fall due together, such
    // as a reward and its close, come out in that order.
    for (Held& h : held) {
        if (h.frames <= 0)
            due.push_back(std::move(h.event));
        else
            still.push_back(std::move(h));
    }
    held.swap(still);
    return due;
}

// Shuffles indices first and repairs them before moving any event. With a reward at 0, a load
// result at 1 and the same ad's close at 2, a shuffle to {2, 0, 1} gives the ad slots 0 and 1; its
// sorted indices 0 and 2 go back there, making {0, 2, 1}.
void SimulatedAdNetwork::Impl::shuffleKeepingShowingOrder(std::vector<QueuedEvent>& events) {
    std::vector<size_t> order(events.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), chaos);
    // Where one ad's showing events landed, they go back in their own order.
    std::map<const SimAd*, std::vector<size_t>> slots;
    for (size_t slot = 0; slot < order.size(); ++slot) {
        const QueuedEvent& e = events[order[slot]];
        if (auto ad = e.target.lock(); ad && e.showing()) slots[ad.get()].push_back(slot);
    }
    for (auto& [ad, list] : slots) {
        std::vector<size_t> originals;
        for (size_t slot : list) originals.push_back(order[slot]);
        std::sort(originals.begin(), originals.end());
        for (size_t i = 0; i < list.size(); ++i) order[list[i]] = originals[i];
    }
    std::vector<QueuedEvent> shuffled;
    shuffled.reserve(events.size());
    // Each index occurs once in order, so no event is moved twice.
    for (size_t i : order) shuffled.push_back(std::move(events[i]));
    events.swap(shuffled);
}

// Joins the end of the queue. The countdown takes its length from the settings now, so a later
// configure() does not change a showing already queued.
void SimulatedAdNetwork::Impl::showFullScreen(SimAd& ad) {
    Showing s;
    s.ad = ad.weak_from_this();
    s.format = ad.format;
    s.adUnitId = ad.adUnitId;
    s.testAd = ad.testAd;
    if (ad.format == AdFormat::RewardedVideo)
        s.countdown = static_cast<float>(sanitizedSeconds(settings.rewardedSeconds));
    fullScreen.push_back(std::move(s));
}

// Removes each showing of this ad, and on the way those whose ad no longer exists.
void SimulatedAdNetwork::Impl::removeFullScreen(const SimAd* ad) {
    fullScreen.erase(std::remove_if(fullScreen.begin(), fullScreen.end(),
                                    [ad](const Showing& s) {
                                        auto p = s.ad.lock();
                                        return !p || p.get() == ad;
                                    }),
                     fullScreen.end());
}

// ---------------------------------------------------------------- the service

SimulatedAdNetwork::SimulatedAdNetwork() : SimulatedAdNetwork(Settings{}) {}

SimulatedAdNetwork::SimulatedAdNetwork(Settings settings) : impl_(std::make_shared<Impl>(std::move(settings))) {}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    // Stops here rather than in ~Impl, because deliverEvents may hold the state a little longer
    // when a handler drops the network. From now on post() discards what it is given.
    impl_->stop();
    // Ads still held by the game outlive the network; they then do nothing.
}

std::shared_ptr<SimulatedAdNetwork> SimulatedAdNetwork::install(World& world) { return install(world, Settings{}); }

// Registers one object under three service types, so the game, the pump and the overlay drawing
// share its state. An existing pump is kept: it looks the network up each frame, so it finds the
// one installed here, and a second pump would advance the video twice per frame.
std::shared_ptr<SimulatedAdNetwork> SimulatedAdNetwork::install(World& world, Settings settings) {
    auto network = std::make_shared<SimulatedAdNetwork>(std::move(settings));
    world.setService<AdSdk>(network);
    world.setService<SimulatedAdNetwork>(network);
    world.setService<AdOverlay>(network);
    const auto& systems = world.systems();
    const bool pumped = std::any_of(systems.begin(), systems.end(), [](const std::shared_ptr<WorldSystem>& s) {
        return dynamic_cast<AdNetworkPump*>(s.get()) != nullptr;
    });
    if (!pumped) world.addSystem(std::make_shared<AdNetworkPump>(world));
    return network;
}

void SimulatedAdNetwork::configure(Settings settings) { impl_->configure(std::move(settings)); }
const SimulatedAdNetwork::Settings& SimulatedAdNetwork::settings() const { return impl_->settings; }

std::shared_ptr<BannerView> SimulatedAdNetwork::createBanner(const std::string& adUnitId, AdSize size,
                                                             AdPosition position) {
    auto banner = std::make_shared<SimBanner>(adUnitId, size, position, impl_);
    auto& list = impl_->banners;
    // The list holds weak references, as the game owns the banners. Dropping expired ones at each
    // creation keeps it from growing with banners long gone.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> SimulatedAdNetwork::createInterstitial(const std::string& adUnitId) {
    auto ad = std::make_shared<SimInterstitial>(adUnitId, impl_);
    auto& list = impl_->interstitials;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(ad);
    return ad;
}

std::shared_ptr<RewardBasedVideoAd> SimulatedAdNetwork::rewardBasedVideo() {
    // Created on first use and kept by a strong reference, so later calls return the same object
    // with its handlers.
    if (!impl_->rewarded) impl_->rewarded = std::make_shared<SimRewarded>(impl_);
    return impl_->rewarded;
}

std::string SimulatedAdNetwork::testAdUnitId(AdFormat format) const {
    switch (format) {
        case AdFormat::Banner: return std::string(kTestBannerId);
        case AdFormat::Interstitial: return std::string(kTestInterstitialId);
        case AdFormat::RewardedVideo: return std::string(kTestRewardedId);
    }
    return {};
}

void SimulatedAdNetwork::setScreenSize(Vector2 pixels) { impl_->screen = pixels; }
void SimulatedAdNetwork::setPixelsPerPoint(float ratio, const Rect& safe) {
    // A ratio that is not positive falls back to 1, which keeps the close button from shrinking to
    // nothing.
    impl_->pixelsPerPoint = ratio > 0 ? ratio : 1.0f;
    impl_->safe = safe;
}
Vector2 SimulatedAdNetwork::screenSize() const { return impl_->screen; }

// Runs the countdown of the front showing; videos queued behind it wait with their full length.
// The negated comparison also turns away a NaN time step.
void SimulatedAdNetwork::advance(float seconds) {
    auto& queue = impl_->fullScreen;
    if (queue.empty() || !(seconds > 0.0f)) return;
    Impl::Showing& s = queue.front();
    if (s.format != AdFormat::RewardedVideo || s.rewardEarned) return;
    s.countdown -= seconds;
    if (s.countdown > 0.0f) return;
    // The last step usually overshoots, as 0.010 - 0.016 = -0.006, so the countdown is set to 0
    // for display. rewardEarned then keeps later calls from posting a second reward.
    s.countdown = 0.0f;
    s.rewardEarned = true;
    QueuedEvent e;
    e.target = s.ad;
    e.kind = QueuedEvent::Kind::Rewarded;
    impl_->post(std::move(e), 0.0);
}

// Call on the main thread, once per frame, since each call counts as one frame for outcomes held
// back.
void SimulatedAdNetwork::deliverEvents() {
    if (!impl_->threaded) impl_->raiseDue();
    std::vector<QueuedEvent> events;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->outbox.empty() && impl_->held.empty()) return;
        // Takes the batch out under the lock and lets the lock go before any handler runs. A
        // handler may call loadAd, which locks the same mutex in post(), so holding it here would
        // deadlock.
        events.swap(impl_->outbox);
    }
    events = impl_->holdBack(std::move(events));
    if (impl_->settings.shuffle && events.size() > 1) impl_->shuffleKeepingShowingOrder(events);
    const auto keep = impl_;  // a handler may drop the network
    for (const QueuedEvent& e : events) {
        std::shared_ptr<SimAd> ad = e.target.lock();  // held while its handlers run
        // Tested for each event, because a handler earlier in the batch may have destroyed this
        // ad.
        if (!ad || ad->destroyed) continue;
        ad->deliver(e);
    }
}

// Waits until the outcomes are raised, not delivered; deliverEvents must follow for the ads to
// hear of them.
bool SimulatedAdNetwork::waitUntilIdle(std::chrono::milliseconds timeout) {
    if (!impl_->threaded) {
        // Raises the outcomes as they fall due, in their order, as the threads would.
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            impl_->raiseDue();
            std::unique_lock lock(impl_->mutex);
            if (impl_->idleLocked()) return true;
            Clock::time_point next = Clock::time_point::max();
            for (const auto& q : impl_->inboxes)
                if (!q.empty()) next = std::min(next, q.top().due);
            // Gives up at once when the next outcome falls due after the deadline: with one due in
            // 300 ms and a timeout of 100 ms it returns false without sleeping.
            if (next > deadline) return false;
            lock.unlock();
            std::this_thread::sleep_until(next);
        }
    }
    std::unique_lock lock(impl_->mutex);
    // Also ends, with true, when the network is stopping, since its workers then raise no more
    // outcomes.
    return impl_->idle.wait_for(lock, timeout, [this] { return impl_->idleLocked() || impl_->stopping; });
}

size_t SimulatedAdNetwork::pendingEvents() const {
    // held belongs to the main thread and is read without the lock, so this must be called there.
    size_t n = impl_->held.size();
    std::lock_guard lock(impl_->mutex);
    for (const auto& q : impl_->inboxes) n += q.size();
    return n + impl_->outbox.size() + static_cast<size_t>(impl_->inTransit);
}

std::vector<SimulatedAdNetwork::BannerOverlay> SimulatedAdNetwork::banners() const {
    std::vector<BannerOverlay> out;
    const Vector2 screen = impl_->screen;
    for (const auto& weak : impl_->banners) {
        auto b = weak.lock();
        if (!b || !b->isVisible()) continue;
        const float w = static_cast<float>(b->size.pixelWidth(screen.x));
        const float h = static_cast<float>(b->size.pixelHeight(screen.y));
        // Starts at top centre, and each case changes just the axis that differs. With the origin
        // at the bottom left, a banner of 320 by 50 pixels on a 1280 by 720 screen starts at x =
        // 480, y = 670.
        float x = (screen.x - w) * 0.5f, y = screen.y - h;
        switch (b->position) {
            case AdPosition::Top: break;
            case AdPosition::Bottom: y = 0.0f; break;
            case AdPosition::TopLeft: x = 0.0f; break;
            case AdPosition::TopRight: x = screen.x - w; break;
            case AdPosition::BottomLeft: x = 0.0f, y = 0.0f; break;
            case AdPosition::BottomRight: x = screen.x - w, y = 0.0f; break;
            case AdPosition::Center: y = (screen.y - h) * 0.5f; break;
        }
        out.push_back({b->adUnitId, Rect{x, y, w, h}, b->testAd});
    }
    return out;
}

float SimulatedAdNetwork::rewardedSeconds() const { return static_cast<float>(impl_->settings.rewardedSeconds); }

std::optional<SimulatedAdNetwork::FullScreenOverlay> SimulatedAdNetwork::fullScreenAd() const {
    if (impl_->fullScreen.empty()) return std::nullopt;
    const Impl::Showing& s = impl_->fullScreen.front();
    FullScreenOverlay o;
    o.format = s.format;
    o.adUnitId = s.adUnitId;
    o.rect = Rect{0.0f, 0.0f, impl_->screen.x, impl_->screen.y};
    o.closeButton = impl_->closeButton();
    o.countdown = s.countdown;
    o.rewardEarned = s.rewardEarned;
    o.testAd = s.testAd;
    o.queued = static_cast<int>(impl_->fullScreen.size()) - 1;
    return o;
}

// Takes the front showing off, so the next in the queue is on screen at once. A video closed
// before its countdown ends posts no reward. The result says whether something was showing, even
// if its ad is gone and gets no Closed event.
bool SimulatedAdNetwork::closeFullScreenAd() {
    auto& queue = impl_->fullScreen;
    if (queue.empty()) return false;
    Impl::Showing s = std::move(queue.front());
    queue.pop_front();
    if (auto ad = s.ad.lock(); ad && !ad->destroyed) {
        QueuedEvent e;
        e.target = s.ad;
        e.kind = QueuedEvent::Kind::Closed;
        // Goes through post() like other outcomes, so OnAdClosed comes from a later deliverEvents
        // and not from inside this call.
        impl_->post(std::move(e), 0.0);
    }
    return true;
}

// A full-screen ad is tested first because it covers the banners. The press that closes it counts
// as claimed, so it does not also reach the game.
bool SimulatedAdNetwork::pointerPressed(Vector2 position) {
    if (!impl_->fullScreen.empty()) {
        if (impl_->closeButton().contains(position)) closeFullScreenAd();
        return true;  // a full-screen ad takes every press
    }
    for (const BannerOverlay& b : banners())
        if (b.rect.contains(position)) return true;
    return false;
}

std::vector<SimulatedAdNetwork::LoadRecord> SimulatedAdNetwork::loads() const {
    return {impl_->loadLog.begin(), impl_->loadLog.end()};
}

int SimulatedAdNetwork::loadCount(AdFormat format) const { return impl_->loadCounts[static_cast<size_t>(format)]; }

// Tests both that the object exists and that it is not destroyed, as the game may keep a pointer
// after calling destroy(). The rewarded video counts from the first rewardBasedVideo() call on.
int SimulatedAdNetwork::liveAds(AdFormat format) const {
    auto live = [](const auto& list) {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& w) {
            auto p = w.lock();
            return p && !p->destroyed;
        }));
    };
    switch (format) {
        case AdFormat::Banner: return live(impl_->banners);
        case AdFormat::Interstitial: return live(impl_->interstitials);
        case AdFormat::RewardedVideo: return impl_->rewarded ? 1 : 0;
    }
    return 0;
}

}  // namespace kb::engine
