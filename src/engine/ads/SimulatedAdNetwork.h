#pragma once
// The ad network the game talks to through kb::AdSdk: a simulation of our own with a fill rate, a load
// latency and injected failures per ad unit. Load outcomes are raised on the network's own thread and queued;
// the frame loop delivers them (see AdNetworkPump) so that every SDK event reaches game code on the main
// thread.
//
// Its ads are overlays (the world's AdOverlay service) that the window draws: banners where they were placed,
// interstitials full screen with a close button, rewarded videos full screen with a countdown that earns the
// reward when it runs out. Settings and the `--ads` text form are in AdNetworkSettings.h.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/AdNetworkSettings.h"
#include "engine/ads/AdOverlay.h"
#include "platform/AdSdk.h"
#include "platform/Math.h"
#include "platform/World.h"

namespace kb::engine {

class SimulatedAdNetwork final : public AdSdk, public AdOverlay {
public:
    using UnitSettings = AdUnitSettings;
    using UnitOverride = AdUnitOverride;
    using Settings = AdNetworkSettings;
    static constexpr int kMaxThreads = AdNetworkSettings::kMaxThreads;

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
    // The close button of a full-screen ad is sized for a finger in points (48x48, 16 from the corner of `safe`,
    // the screen less a phone's notch and rounded corners, in drawable pixels).
    void setPixelsPerPoint(float ratio, const Rect& safe);
    Vector2 screenSize() const;
    // Runs the countdown of a rewarded video on screen.
    void advance(float seconds);
    // Raises the queued events on the calling thread, with no lock held.
    void deliverEvents();
    // Blocks until every pending load has its outcome queued (false on timeout). For tests and tools.
    bool waitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Outcomes and events not delivered yet: due, being raised, queued or held back.
    size_t pendingEvents() const;

    // --- AdOverlay ---
    std::vector<BannerOverlay> banners() const override;
    std::optional<FullScreenOverlay> fullScreenAd() const override;
    float rewardedSeconds() const override;
    bool pointerPressed(Vector2 position) override;
    int liveAds(AdFormat format) const override;
    // A person closes the full-screen ad on screen (a rewarded video closed before its countdown ends earns
    // nothing). False when none is on screen.
    bool closeFullScreenAd();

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

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace kb::engine
