// The ads controller against a hostile network for an hour of game time: no fill, every load failing, or a
// patchy fill, with outcomes arriving late (wall-clock jitter and frames held back), out of order and raised
// from several network threads. Retries keep their fixed waits, every SDK event reaches the game on the main
// thread, nothing piles up, and the two flags do what the game asks on every frame. Afterwards the network
// heals and the ads come back.
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/TypeRegistry.h"
#include "tests/ads/AdsFixture.h"

namespace kb::test {
namespace {

using engine::adFormatName;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kHour = 3600.0;
constexpr double kWarmUp = 1200.0;  // by then every list has had its longest length

// ---------------------------------------------------------------- the hostile network itself

TEST(HostileAdSettings, ParsedAndRefusedNamingTheItem) {
    const auto s = engine::parseAdSettings("jitter=2ms,late=30,shuffle=on,threads=4");
    EXPECT_DOUBLE_EQ(s.jitter, 0.002);
    EXPECT_EQ(s.lateFrames, 30);
    EXPECT_TRUE(s.shuffle);
    EXPECT_EQ(s.threads, 4);
    const auto calm = engine::parseAdSettings("fill=0.5");
    EXPECT_EQ(calm.jitter, 0.0);
    EXPECT_EQ(calm.lateFrames, 0);
    EXPECT_FALSE(calm.shuffle);
    EXPECT_EQ(calm.threads, 1);
    EXPECT_FALSE(engine::parseAdSettings("shuffle=on,shuffle=off").shuffle);
    struct Bad {
        const char* text;
        const char* mentions;
    };
    for (const Bad& b : {Bad{"jitter=-1", "item 1 \"jitter=-1\": expected seconds"},
                         Bad{"late=2.5", "item 1 \"late=2.5\": the frames"}, Bad{"late=100001", "the frames"},
                         Bad{"shuffle=maybe", "expected shuffle=on or shuffle=off"},
                         Bad{"threads=0", "the threads must be a whole number from 1 to 16"},
                         Bad{"fill=1,threads=17", "item 2 \"threads=17\""}}) {
        try {
            engine::parseAdSettings(b.text);
            ADD_FAILURE() << b.text << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(b.mentions), std::string::npos) << e.what();
        }
    }
}

// Many ads at once on a network with every hostile setting: each load is answered exactly once, on the thread
// that delivers, some out of the order of their loads; the rewarded video's reward still comes before its
// close; the load record stays short while the counts stay exact.
TEST(HostileAdNetwork, EveryOutcomeArrivesOnceWithEachAdsShowingOrderKept) {
    SimulatedAdNetwork net(
        engine::parseAdSettings("latency=0,fill=0.5,jitter=2ms,late=20,shuffle=on,threads=8,watch=0"));
    const std::thread::id main = std::this_thread::get_id();
    int offThread = 0;
    std::vector<int> answers(400, 0);
    std::vector<int> order;  // ads in the order their answers came
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    for (int i = 0; i < 400; ++i) {
        auto ad = net.createInterstitial("unit/" + std::to_string(i));
        auto heard = [&, i] {
            if (std::this_thread::get_id() != main) ++offThread;
            ++answers[static_cast<size_t>(i)];
            order.push_back(i);
        };
        ad->OnAdLoaded.subscribe(heard);
        ad->OnAdFailedToLoad.subscribe([heard](const std::string&) { heard(); });
        ad->loadAd(AdRequest::Builder().build());
        ads.push_back(ad);
    }
    auto video = net.rewardBasedVideo();
    std::string heard;
    video->OnAdRewarded.subscribe([&](const AdReward&) { heard += 'R'; });
    video->OnAdClosed.subscribe([&] { heard += 'C'; });
    int shown = 0;
    for (int frame = 0; frame < 20000 && (net.pendingEvents() > 0 || shown < 50); ++frame) {
        if (!net.fullScreenAd() && video->isLoaded() && shown < 50) {
            video->show();
            ++shown;
        }
        net.advance(0.1f);  // the reward is earned at once (watch=0)
        if (net.fullScreenAd() && net.fullScreenAd()->rewardEarned) net.closeFullScreenAd();
        if (!video->isLoaded() && !net.fullScreenAd() && net.pendingEvents() == 0)
            video->loadAd(AdRequest::Builder().build(), "v");
        net.deliverEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    EXPECT_EQ(offThread, 0);
    EXPECT_TRUE(std::all_of(answers.begin(), answers.end(), [](int n) { return n == 1; }));
    EXPECT_FALSE(std::is_sorted(order.begin(), order.end())) << "some answers overtook earlier loads";
    EXPECT_GT(shown, 10);
    std::string expected;
    for (int i = 0; i < shown; ++i) expected += "RC";
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(net.loadCount(AdFormat::Interstitial), 400);
    EXPECT_EQ(net.loads().size(), SimulatedAdNetwork::kLoadLogSize);
}

// ---------------------------------------------------------------- what the controller does with the SDK

struct Journal {
    enum class Kind { Load, Loaded, Failed, Closed, Rewarded, Rebuilt };
    struct Entry {
        double time;
        AdFormat format;
        Kind kind;
    };
    World* world = nullptr;
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<Entry> entries;
    int offMainThread = 0;
    int flagShows = 0,
        hides = 0;  // banner show/hide calls other than the show right after a load, this frame

    Journal() { entries.reserve(200000); }
    void add(AdFormat f, Kind k) {
        if (std::this_thread::get_id() != mainThread) ++offMainThread;
        entries.push_back({world->time().time(), f, k});
    }
};

// The SDK objects the controller gets: the network's, with every call and event noted on the way.
class RecordedBanner final : public BannerView, public std::enable_shared_from_this<RecordedBanner> {
public:
    RecordedBanner(std::shared_ptr<BannerView> inner, Journal& j) : inner_(std::move(inner)), j_(j) {}
    void hook() {
        std::weak_ptr<RecordedBanner> self = weak_from_this();
        inner_->OnAdLoaded.subscribe([self] {
            if (auto s = self.lock())
                s->loaded_ = true, s->j_.add(AdFormat::Banner, Journal::Kind::Loaded), s->OnAdLoaded.raise();
        });
        inner_->OnAdFailedToLoad.subscribe([self](const std::string& why) {
            if (auto s = self.lock())
                s->j_.add(AdFormat::Banner, Journal::Kind::Failed), s->OnAdFailedToLoad.raise(why);
        });
    }
    void loadAd(const AdRequest& r) override {
        j_.add(AdFormat::Banner, Journal::Kind::Load);
        justLoaded_ = true;
        inner_->loadAd(r);
    }
    void show() override {
        if (!justLoaded_) ++j_.flagShows;
        justLoaded_ = false;
        inner_->show();
    }
    void hide() override {
        ++j_.hides;
        inner_->hide();
    }
    void destroy() override { inner_->destroy(); }
    bool isVisible() const override { return inner_->isVisible(); }
    bool loaded() const { return loaded_; }

private:
    std::shared_ptr<BannerView> inner_;
    Journal& j_;
    bool justLoaded_ = false;
    bool loaded_ = false;
};

class RecordedInterstitial final : public InterstitialAd, public std::enable_shared_from_this<RecordedInterstitial> {
public:
    RecordedInterstitial(std::shared_ptr<InterstitialAd> inner, Journal& j) : inner_(std::move(inner)), j_(j) {}
    void hook() {
        std::weak_ptr<RecordedInterstitial> self = weak_from_this();
        inner_->OnAdLoaded.subscribe([self] {
            if (auto s = self.lock()) s->j_.add(AdFormat::Interstitial, Journal::Kind::Loaded), s->OnAdLoaded.raise();
        });
        inner_->OnAdFailedToLoad.subscribe([self](const std::string& why) {
            if (auto s = self.lock())
                s->j_.add(AdFormat::Interstitial, Journal::Kind::Failed), s->OnAdFailedToLoad.raise(why);
        });
        inner_->OnAdClosed.subscribe([self] {
            if (auto s = self.lock()) s->j_.add(AdFormat::Interstitial, Journal::Kind::Closed), s->OnAdClosed.raise();
        });
    }
    void loadAd(const AdRequest& r) override {
        j_.add(AdFormat::Interstitial, Journal::Kind::Load);
        inner_->loadAd(r);
    }
    bool isLoaded() const override { return inner_->isLoaded(); }
    void show() override { inner_->show(); }
    void destroy() override { inner_->destroy(); }

private:
    std::shared_ptr<InterstitialAd> inner_;
    Journal& j_;
};

class RecordedRewarded final : public RewardBasedVideoAd {
public:
    RecordedRewarded(std::shared_ptr<RewardBasedVideoAd> inner, Journal& j) : inner_(std::move(inner)), j_(j) {
        inner_->OnAdLoaded.subscribe(
            [this] { j_.add(AdFormat::RewardedVideo, Journal::Kind::Loaded), OnAdLoaded.raise(); });
        inner_->OnAdFailedToLoad.subscribe([this](const std::string& why) {
            j_.add(AdFormat::RewardedVideo, Journal::Kind::Failed), OnAdFailedToLoad.raise(why);
        });
        inner_->OnAdClosed.subscribe(
            [this] { j_.add(AdFormat::RewardedVideo, Journal::Kind::Closed), OnAdClosed.raise(); });
        inner_->OnAdRewarded.subscribe([this](const AdReward& r) {
            j_.add(AdFormat::RewardedVideo, Journal::Kind::Rewarded), OnAdRewarded.raise(r);
        });
    }
    void loadAd(const AdRequest& r, const std::string& id) override {
        j_.add(AdFormat::RewardedVideo, Journal::Kind::Load);
        inner_->loadAd(r, id);
    }
    bool isLoaded() const override { return inner_->isLoaded(); }
    void show() override { inner_->show(); }

private:
    std::shared_ptr<RewardBasedVideoAd> inner_;
    Journal& j_;
};

class RecordedSdk final : public AdSdk {
public:
    RecordedSdk(SimulatedAdNetwork& net, Journal& j) : net_(net), j_(j) {}
    std::shared_ptr<BannerView> createBanner(const std::string& id, AdSize size, AdPosition position) override {
        auto b = std::make_shared<RecordedBanner>(net_.createBanner(id, size, position), j_);
        b->hook();
        banner = b;
        return b;
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& id) override {
        auto i = std::make_shared<RecordedInterstitial>(net_.createInterstitial(id), j_);
        i->hook();
        return i;
    }
    std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo() override {
        if (!rewarded_) rewarded_ = std::make_shared<RecordedRewarded>(net_.rewardBasedVideo(), j_);
        return rewarded_;
    }
    std::string testAdUnitId(AdFormat f) const override { return net_.testAdUnitId(f); }

    std::weak_ptr<RecordedBanner> banner;  // the latest

private:
    SimulatedAdNetwork& net_;
    Journal& j_;
    std::shared_ptr<RecordedRewarded> rewarded_;
};

// ---------------------------------------------------------------- the flags, checked inside each frame

// After the controller's per-frame step and the routines, before anything is drawn: what the flags asked for
// at the start of the frame has been done.
class FlagCheck : public Component {
public:
    struct Before {
        std::int32_t adcounter = 0, bannerHide = 0;
        bool interstitialLoaded = false;
        bool bannerLoaded = false;
        bool adsOn = true;
        int fullScreenInterstitials = 0;
    };
    Before before;
    bool armed = false;  // `before` holds this frame's values
    AdsController* ads = nullptr;
    SimulatedAdNetwork* net = nullptr;
    RecordedSdk* sdk = nullptr;
    Journal* journal = nullptr;
    int faults = 0, flagInterstitials = 0;
    std::string firstFault;

    void fault(const std::string& what) {
        if (faults++ == 0) firstFault = "at " + std::to_string(world().time().time()) + " s: " + what;
    }
    void onLateFrame() override {
        if (!armed) return;
        const std::int32_t a = AdsController::adcounter;
        if (before.adcounter == 1 && before.interstitialLoaded) {
            if (a != 0) fault("a loaded interstitial was due and adcounter stayed " + std::to_string(a));
            const auto shown = net->fullScreenAd();
            if (!shown) fault("a due interstitial was not shown");
            ++flagInterstitials;
        } else if (a != before.adcounter) {
            fault("adcounter changed from " + std::to_string(before.adcounter) + " to " + std::to_string(a) +
                  " with no interstitial loaded");
        }
        const bool onScreen = !net->banners().empty();
        switch (before.bannerHide) {
            case 0:
                if (onScreen) fault("banner_hide = 0 and a banner is on screen");
                break;
            case 1:
                if (before.bannerLoaded && ads->bannerView && !onScreen)
                    fault("banner_hide = 1, a loaded banner and none on screen");
                break;
            default:
                if (journal->flagShows || journal->hides)
                    fault("banner_hide = " + std::to_string(before.bannerHide) + " and the banner was shown or hidden");
        }
        if (!before.adsOn && (ads->bannerView || ads->interstitial)) fault("ads are off and an ad is held");
    }
    static void describe(TypeBuilder<FlagCheck>&) {}
};
void registerFlagCheck(TypeRegistry& r) { r.add<FlagCheck>("AdsChaosFlagCheck"); }
KB_REGISTER_TYPES(registerFlagCheck)

size_t heapInUse() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    return 0;
#endif
}

// ---------------------------------------------------------------- the hour

struct ChaosCase {
    const char* name;
    const char* settings;  // besides the chaos every case has
    bool everyLoadFails;
    double disableAdsAt;  // game time of DisableAds; < 0: never
};

class AdsChaosTest : public AdsFixture, public ::testing::WithParamInterface<ChaosCase> {};

double retryWait(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return AdsController::kBannerRetrySeconds;
        case AdFormat::Interstitial: return AdsController::kInterstitialRetrySeconds;
        case AdFormat::RewardedVideo: return AdsController::kRewardedRetrySeconds;
    }
    return 0;
}

TEST_P(AdsChaosTest, AnHourOfAHostileNetwork) {
    const ChaosCase& c = GetParam();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::string chaos = "jitter=3ms,late=30,shuffle=on,threads=4,seed=" + std::to_string(seed);
    configure(std::string(c.settings) + "," + chaos);

    Journal journal;
    journal.world = &tw.world();
    auto sdk = std::make_shared<RecordedSdk>(*network, journal);
    tw->setService<AdSdk>(sdk);
    AdsController& ads = addController();
    FlagCheck& check = tw->createObject("Check").addComponent<FlagCheck>();
    check.ads = &ads;
    check.net = network;
    check.sdk = sdk.get();
    check.journal = &journal;
    tw.step();  // the controller starts (and clears both flags) before the game raises any

    // The game: flags raised and cleared at random moments (other values too), interstitials and rewarded
    // videos asked for; the player closes what is on screen after a while, rewarded videos sometimes early.
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const std::int32_t flagValues[] = {0, 1, 1, 2};
    double nextFlags = 0.0, nextRewarded = 5.0, closeAt = -1.0, onScreenFor = 0.0;
    bool adsOn = true;
    size_t entriesBeforeDisable = 0;  // the journal's length when DisableAds was called
    struct RewardedShowing {
        bool earned = false;
        int calls = 0;
        bool heard = false;
    };
    std::vector<RewardedShowing> showings;  // reserved: the callbacks point into it
    std::vector<bool> expectedOutcomes;
    int interstitialsClosed = 0;
    size_t maxPending = 0, maxRoutines = 0, maxCalls = 0;
    std::vector<double> rebuildTimes;
    long long routinesOverChains = 0;  // frames with more routines than one per ad (and one moot banner retry)
    int maxBanners = 0, maxInterstitials = 0;
    size_t heapAtWarmUp = 0;
    showings.reserve(1000);
    expectedOutcomes.reserve(1000);

    while (now() < kHour) {
        const double t = now();
        if (t >= nextFlags) {
            if (uniform(random) < 0.5) AdsController::adcounter = flagValues[random() % 4];
            if (uniform(random) < 0.7) AdsController::banner_hide = flagValues[random() % 4];
            nextFlags = t + 0.2 + 6.0 * uniform(random);
        }
        if (t >= nextRewarded) {
            nextRewarded = t + 5.0 + 40.0 * uniform(random);
            const bool willShow = ads.IsRewardedBasedVideoLoaded();
            showings.emplace_back();
            RewardedShowing* showing = &showings.back();
            ads.ShowRewardBasedVideo([showing](bool earned) {
                ++showing->calls;
                showing->heard = earned;
            });
            if (!willShow) {
                EXPECT_EQ(showing->calls, 0);
                showings.pop_back();  // nothing shown: the callback is never called
            }
        }
        if (uniform(random) < 0.0005) ads.ShowInterstitial();
        if (uniform(random) < 0.0001) {
            // The game rebuilds the banner now and then (its size or place).
            journal.add(AdFormat::Banner, Journal::Kind::Rebuilt);
            rebuildTimes.push_back(t);
            if (random() % 2)
                ads.ChangeBannerSize(BannerSize::Banner);
            else
                ads.ChangeBannerPosition(BannerPosition::Bottom);
        }
        if (c.disableAdsAt >= 0 && adsOn && t >= c.disableAdsAt) {
            ads.DisableAds();
            adsOn = false;
            entriesBeforeDisable = journal.entries.size();
        }
        if (const auto ad = network->fullScreenAd()) {
            // by the frames it is on screen: game time holds while a full-screen ad shows
            if (closeAt < 0) closeAt = 0.5 + 14.0 * uniform(random), onScreenFor = 0.0;
            onScreenFor += kFrame;
            if (onScreenFor >= closeAt) {
                if (ad->format == AdFormat::RewardedVideo) {
                    expectedOutcomes.push_back(ad->rewardEarned);
                } else {
                    ++interstitialsClosed;
                }
                network->closeFullScreenAd();
                closeAt = -1.0;
            }
        }

        auto banner = sdk->banner.lock();
        check.before = {AdsController::adcounter,
                        AdsController::banner_hide,
                        ads.IsInterstitialLoaded(),
                        banner && banner->loaded() && ads.bannerView == banner,
                        adsOn,
                        0};
        journal.flagShows = journal.hides = 0;
        check.armed = true;
        tw.step();
        check.armed = false;

        maxPending = std::max(maxPending, network->pendingEvents());
        maxRoutines = std::max(maxRoutines, tw->routineCount());
        // A banner rebuilt while its retry waited leaves that retry waiting out its 6 s for nothing.
        const size_t chains =
            3 + static_cast<size_t>(std::count_if(rebuildTimes.begin(), rebuildTimes.end(), [&](double r) {
                return now() - r <= AdsController::kBannerRetrySeconds + kFrame;
            }));
        if (tw->routineCount() > chains) ++routinesOverChains;
        maxCalls = std::max(maxCalls, tw->pendingCallCount());
        maxBanners = std::max(maxBanners, network->liveAds(AdFormat::Banner));
        maxInterstitials = std::max(maxInterstitials, network->liveAds(AdFormat::Interstitial));
        if (heapAtWarmUp == 0 && now() >= kWarmUp) heapAtWarmUp = heapInUse();
    }
    const size_t heapAtEnd = heapInUse();

    // Every SDK event reached the game on the main thread, and the flags did as asked on every frame.
    EXPECT_EQ(journal.offMainThread, 0);
    EXPECT_EQ(check.faults, 0) << check.firstFault;

    // Each failure was retried once after its fixed wait; every other load has a reason (the start, a close).
    struct Figures {
        int loads = 0, failures = 0, retries = 0, unexplained = 0, loaded = 0;
        double minSpacing = 1e9, maxSpacing = 0;
        double lateSum = 0, lateMax = 0;  // game time from a load to its outcome
        int outcomes = 0;
    };
    Figures fig[3];
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo}) {
        Figures& g = fig[static_cast<int>(f)];
        const double wait = retryWait(f);
        std::vector<double> failures, closes;
        std::vector<size_t> failureEntries, rebuildEntries;  // places in the journal
        for (size_t i = 0; i < journal.entries.size(); ++i) {
            const Journal::Entry& e = journal.entries[i];
            if (e.format != f) continue;
            if (e.kind == Journal::Kind::Failed) failureEntries.push_back(i), ++g.failures;
            if (e.kind == Journal::Kind::Closed || e.kind == Journal::Kind::Rebuilt) closes.push_back(e.time);
            if (e.kind == Journal::Kind::Rebuilt) rebuildEntries.push_back(i);
            if (e.kind == Journal::Kind::Loaded) ++g.loaded;
        }
        // A banner rebuilt while its retry waited is not retried: the new one retries on its own failure. By the
        // journal's order, not its times alone: game time holds while a full-screen ad shows, so a failure and a
        // rebuild can share a time.
        for (size_t fi : failureEntries) {
            const double t = journal.entries[fi].time;
            const bool rebuiltMeanwhile = std::any_of(rebuildEntries.begin(), rebuildEntries.end(), [&](size_t ri) {
                return ri > fi && journal.entries[ri].time < t + wait;
            });
            if (!rebuiltMeanwhile) failures.push_back(t);
        }
        double lastLoad = -1;
        for (const Journal::Entry& e : journal.entries) {
            if (e.format != f) continue;
            if (e.kind == Journal::Kind::Load) lastLoad = e.time;
            if ((e.kind == Journal::Kind::Failed || e.kind == Journal::Kind::Loaded) && lastLoad >= 0) {
                g.lateSum += e.time - lastLoad;
                g.lateMax = std::max(g.lateMax, e.time - lastLoad);
                ++g.outcomes;
            }
        }
        size_t nextFailure = 0;
        bool first = true;
        for (const Journal::Entry& e : journal.entries) {
            if (e.format != f || e.kind != Journal::Kind::Load) continue;
            ++g.loads;
            if (first) {
                first = false;
                continue;
            }
            // The oldest failure not yet answered: its retry is this load, exactly one wait later.
            while (nextFailure < failures.size() && failures[nextFailure] + wait + 1.5 * kFrame < e.time) {
                if (f == AdFormat::RewardedVideo || adsOn || failures[nextFailure] + wait < c.disableAdsAt) {
                    ADD_FAILURE() << adFormatName(f) << ": the failure at " << failures[nextFailure]
                                  << " s was not retried " << wait << " s later";
                }
                ++nextFailure;
            }
            if (nextFailure < failures.size() && std::abs(e.time - failures[nextFailure] - wait) <= 1.5 * kFrame) {
                const double spacing = e.time - failures[nextFailure];
                g.minSpacing = std::min(g.minSpacing, spacing);
                g.maxSpacing = std::max(g.maxSpacing, spacing);
                ++g.retries;
                ++nextFailure;
                continue;
            }
            const bool afterClose = std::any_of(closes.begin(), closes.end(),
                                                [&](double t) { return std::abs(t - e.time) < 0.5 * kFrame; });
            if (!afterClose) {
                ++g.unexplained;
                ADD_FAILURE() << adFormatName(f) << ": a load at " << e.time << " s with no failure " << wait
                              << " s before and no close";
            }
        }
        // A failure too close to the end, or whose retry found ads off, has no retry to show.
        for (; nextFailure < failures.size(); ++nextFailure) {
            const double due = failures[nextFailure] + wait;
            if (due < now() - 1.0 && (f == AdFormat::RewardedVideo || adsOn || due < c.disableAdsAt))
                ADD_FAILURE() << adFormatName(f) << ": the failure at " << failures[nextFailure]
                              << " s was not retried";
        }
        EXPECT_GT(g.retries, 0) << adFormatName(f);
        if (c.everyLoadFails) {
            EXPECT_EQ(g.loaded, 0) << adFormatName(f);
            // Load, fail, wait, load...: each failure but one at the very end has had its retry.
            if (adsOn || f == AdFormat::RewardedVideo) {
                EXPECT_GE(g.retries, static_cast<int>(failures.size()) - 1) << adFormatName(f);
            }
        }
    }
    if (!adsOn) {
        // DisableAds: no banner or interstitial is asked for afterwards, not even by a retry that was
        // waiting. (A retry due in the frame of the call, before it, is asked for at the same game time.)
        for (size_t i = entriesBeforeDisable; i < journal.entries.size(); ++i) {
            const Journal::Entry& e = journal.entries[i];
            if (e.kind == Journal::Kind::Load && e.format != AdFormat::RewardedVideo) {
                ADD_FAILURE() << adFormatName(e.format) << " load at " << e.time << " s after DisableAds at "
                              << c.disableAdsAt << " s";
            }
        }
    }

    // Nothing piles up: one retry per failing ad at most, one ad of each kind, a short queue.
    EXPECT_EQ(routinesOverChains, 0) << "at most " << maxRoutines << " routines";
    EXPECT_EQ(maxCalls, 0u);
    EXPECT_LE(maxBanners, 1);
    EXPECT_LE(maxInterstitials, 1);
    EXPECT_LE(maxPending, 8u);
    if (heapAtWarmUp > 0) {
        EXPECT_LT(heapAtEnd, heapAtWarmUp + 8 * 1024) << "heap in use after 20 min " << heapAtWarmUp;
    }

    std::cout << c.name << ": loads/failures/retries banner " << fig[0].loads << "/" << fig[0].failures << "/"
              << fig[0].retries << " (spacing " << fig[0].minSpacing << ".." << fig[0].maxSpacing
              << " s), interstitial " << fig[1].loads << "/" << fig[1].failures << "/" << fig[1].retries << " ("
              << fig[1].minSpacing << ".." << fig[1].maxSpacing << " s), rewarded " << fig[2].loads << "/"
              << fig[2].failures << "/" << fig[2].retries << " (" << fig[2].minSpacing << ".." << fig[2].maxSpacing
              << " s); outcomes late by " << fig[0].lateSum / std::max(1, fig[0].outcomes) << " s on average, "
              << std::max({fig[0].lateMax, fig[1].lateMax, fig[2].lateMax}) << " s at most; flag interstitials "
              << check.flagInterstitials << ", closed " << interstitialsClosed << ", rewarded showings "
              << showings.size() << "; max queued events " << maxPending << ", max routines " << maxRoutines
              << "; heap " << static_cast<long long>(heapAtEnd) - static_cast<long long>(heapAtWarmUp)
              << " bytes from 20 min to 60 min\n";

    // The network heals: the player closes what is on screen, and whatever the switch allows comes back; the
    // retries stop.
    while (const auto ad = network->fullScreenAd()) {
        if (ad->format == AdFormat::RewardedVideo) expectedOutcomes.push_back(ad->rewardEarned);
        network->closeFullScreenAd();
    }
    configure("");
    AdsController::adcounter = 0;
    AdsController::banner_hide = 1;
    seconds(AdsController::kRewardedRetrySeconds + 1.0);
    frames(3);
    EXPECT_TRUE(ads.IsRewardedBasedVideoLoaded());
    EXPECT_EQ(ads.IsInterstitialLoaded(), adsOn);
    EXPECT_EQ(bannerOnScreen(), adsOn);
    EXPECT_EQ(tw->routineCount(), 0u);
    EXPECT_EQ(check.faults, 0) << check.firstFault;
    // The handlers on the shared rewarded video were registered once.
    EXPECT_EQ(ads.rewardBasedVideo->OnAdLoaded.size(), 1u);
    EXPECT_EQ(ads.rewardBasedVideo->OnAdFailedToLoad.size(), 1u);
    EXPECT_EQ(ads.rewardBasedVideo->OnAdClosed.size(), 1u);
    EXPECT_EQ(ads.rewardBasedVideo->OnAdRewarded.size(), 1u);

    // Each rewarded showing heard its outcome once, as the player left it: earned only when watched to the
    // end.
    ASSERT_EQ(expectedOutcomes.size(), showings.size());
    int earned = 0;
    for (size_t i = 0; i < showings.size(); ++i) {
        EXPECT_EQ(showings[i].calls, 1) << "rewarded showing " << i;
        EXPECT_EQ(showings[i].heard, expectedOutcomes[i]) << "rewarded showing " << i;
        earned += expectedOutcomes[i] ? 1 : 0;
    }
    if (!c.everyLoadFails) {
        EXPECT_GT(earned, 0);
        EXPECT_LT(earned, static_cast<int>(showings.size()));
    }
}

// The game rebuilding the banner (a new size or place) while the retry of a failed one waits: that retry is
// moot, or every rebuild would start one more chain of requests. Every 4 s, for ten minutes, on a network
// that answers at once and never fills a banner.
TEST_F(AdsFixture, ABannerRebuiltWhileItsRetryWaitsLeavesOneChainOfRequests) {
    configure("fail=banner");
    AdsController& ads = addController();
    frames(1);
    int rebuilds = 0;
    size_t maxRoutines = 0;
    while (now() < 600.0) {
        seconds(4.0);
        if (++rebuilds % 2)
            ads.ChangeBannerSize(BannerSize::Leaderboard);
        else
            ads.ChangeBannerPosition(BannerPosition::Bottom);
        maxRoutines = std::max(maxRoutines, tw->routineCount());
    }
    EXPECT_EQ(network->loadCount(AdFormat::Banner), 1 + rebuilds) << "only the rebuilds asked for banners";
    EXPECT_LE(maxRoutines, 2u) << "the retries of the last two failures wait (6 s for a rebuild every 4 s)";
    // Left alone, the last banner retries every 6 s: one chain.
    seconds(6.5);
    const int before = network->loadCount(AdFormat::Banner);
    maxRoutines = 0;
    for (double end = now() + 60.0; now() < end;) {
        frames(1);
        maxRoutines = std::max(maxRoutines, tw->routineCount());
    }
    EXPECT_NEAR(network->loadCount(AdFormat::Banner) - before, 10, 1);
    EXPECT_EQ(maxRoutines, 1u);
    EXPECT_EQ(network->liveAds(AdFormat::Banner), 1);
}

INSTANTIATE_TEST_SUITE_P(Hostile, AdsChaosTest,
                         ::testing::Values(ChaosCase{"NoFill", "fill=0", true, -1.0},
                                           ChaosCase{"EveryLoadFailsThenAdsOff",
                                                     "fail=banner,fail=interstitial,fail=rewarded", true, 2700.0},
                                           ChaosCase{"PatchyFill", "fill=0.3", false, -1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kb::test
