#pragma once
// The ad network the game talks to through kb::AdSdk: a simulation of our own with a fill rate, a load
// latency and injected failures per ad unit. Load outcomes are raised on the network's own thread and queued;
// the frame loop delivers them (see AdNetworkPump) so that every SDK event reaches game code on the main
// thread.
//
// Its ads are overlays that the window draws from banners() and fullScreenAd(): banners where they were
// placed, interstitials full screen with a close button, rewarded videos full screen with a countdown that
// earns the reward when it runs out. Rects are in pixels with the origin at the bottom left, as Input's
// pointer.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AdSdk.h"
#include "platform/Math.h"
#include "platform/World.h"

namespace kb::engine {

class SimulatedAdNetwork final : public AdSdk {
public:
    struct UnitSettings {
        double fillRate = 1.0;  // chance that a load is served (0..1)
        double latency = 0.3;   // wall-clock seconds from a load to its outcome
        int fail = 0;           // loads that fail outright: 0 none, N the first N, -1 every one
    };
    // Settings of one ad unit that differ from the defaults.
    struct UnitOverride {
        std::optional<double> fillRate;
        std::optional<double> latency;
        std::optional<int> fail;
    };
    struct Settings {
        UnitSettings defaults;
        // By format ("banner", "interstitial", "rewarded") or by exact ad unit identifier; an identifier's
        // entry wins over its format's.
        std::map<std::string, UnitOverride, std::less<>> units;
        double rewardedSeconds = 10.0;  // length of a rewarded video
        std::uint64_t seed = 1;         // fill draws repeat from run to run

        // A hostile network (all off by default): outcomes late, out of order and raised from several threads.
        // One ad's showing events (the reward, then the close) keep their order, as that ad raises them; load
        // outcomes are free to overtake each other.
        double jitter = 0.0;   // extra wall-clock latency of each outcome, drawn from 0..jitter seconds
        int lateFrames = 0;    // a raised outcome waits a further 0..lateFrames frames before delivery
        bool shuffle = false;  // the outcomes delivered in one frame come in a random order
        int threads = 1;       // network threads that raise outcomes, 1..kMaxThreads
    };
    static constexpr int kMaxThreads = 16;

    // The network's published test identifiers.
    static constexpr std::string_view kTestBannerId = "simnet-test/banner";
    static constexpr std::string_view kTestInterstitialId = "simnet-test/interstitial";
    static constexpr std::string_view kTestRewardedId = "simnet-test/rewarded";

    SimulatedAdNetwork();
    explicit SimulatedAdNetwork(Settings settings);
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    // Makes a network the world's AdSdk (replacing any) and makes sure the frame loop pumps it.
    static std::shared_ptr<SimulatedAdNetwork> install(World& world);
    static std::shared_ptr<SimulatedAdNetwork> install(World& world, Settings settings);
    // New settings apply to loads started from now on; failure counts start again.
    void configure(Settings settings);
    const Settings& settings() const;

    // --- AdSdk ---
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo() override;
    std::string testAdUnitId(AdFormat format) const override;

    // --- main loop (AdNetworkPump calls these at the end of every frame) ---
    void setScreenSize(Vector2 pixels);
    Vector2 screenSize() const;
    // Runs the countdown of a rewarded video on screen.
    void advance(float seconds);
    // Raises the queued events on the calling thread, with no lock held.
    void deliverEvents();
    // Blocks until every pending load has its outcome queued (false on timeout). For tests and tools.
    bool waitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Outcomes and events not delivered yet: due, being raised, queued or held back.
    size_t pendingEvents() const;

    // --- overlays ---
    struct BannerOverlay {
        std::string adUnitId;
        Rect rect;
        bool testAd = false;
    };
    struct FullScreenOverlay {
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        Rect rect;                  // the whole screen
        Rect closeButton;           // top right
        float countdown = 0.0f;     // rewarded: seconds left until the reward
        bool rewardEarned = false;  // rewarded: watched to the end
        bool testAd = false;
        int queued = 0;  // full-screen ads waiting behind this one
    };
    std::vector<BannerOverlay> banners() const;  // the banners on screen
    std::optional<FullScreenOverlay> fullScreenAd() const;
    // A person closes the full-screen ad on screen (a rewarded video closed before its countdown ends earns
    // nothing). False when none is on screen.
    bool closeFullScreenAd();
    // A press at a pointer position: closes the full-screen ad when it hits its close button. True when an
    // overlay took the press (it then does not reach the game).
    bool pointerPressed(Vector2 position);

    // --- what happened, for tests ---
    struct LoadRecord {
        AdFormat format = AdFormat::Banner;
        std::string adUnitId;
        std::vector<std::string> testDevices;
    };
    // The latest kLoadLogSize loads, oldest first; the counts cover every load.
    static constexpr size_t kLoadLogSize = 64;
    std::vector<LoadRecord> loads() const;
    int loadCount(AdFormat format) const;
    int liveAds(AdFormat format) const;  // created and not destroyed (the shared rewarded video counts once)

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// Drives the world's SimulatedAdNetwork from the frame loop: screen size, countdowns, event delivery.
class AdNetworkPump final : public WorldSystem {
public:
    explicit AdNetworkPump(World& world) : world_(world) {}
    void endFrame() override;

private:
    World& world_;
};

// "banner", "interstitial", "rewarded".
std::string_view adFormatName(AdFormat format);

// Parses the compact form of `--ads`: comma-separated items
//   fill=F          fill rate of every unit, 0..1
//   latency=S       load latency of every unit in seconds ("0.5", "0.5s" or "500ms")
//   watch=S         length of a rewarded video
//   seed=N          seed of the fill draws
//   fail=UNIT       every load of UNIT fails; fail=UNIT:N fails its first N loads
//   UNIT.fill=F, UNIT.latency=S, UNIT.fail=N|always
//   jitter=S        extra latency of each outcome, drawn from 0..S
//   late=N          outcomes wait a further 0..N frames before delivery
//   shuffle=on|off  each frame's outcomes in a random order
//   threads=N       outcomes raised from N network threads (1..16)
// where UNIT is banner, interstitial, rewarded or an ad unit identifier. Example:
// "fill=0.8,latency=0.5,fail=banner". Throws std::invalid_argument naming the item at fault.
SimulatedAdNetwork::Settings parseAdSettings(std::string_view text);

}  // namespace kb::engine
