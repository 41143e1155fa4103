#pragma once
// The ad-serving SDK as the game sees it: banners, interstitials and one shared rewarded-video object, each
// with load, show, hide/destroy and its events. Events reach the game on its main loop, never on another
// thread: an SDK that works on threads of its own queues them for the frame loop.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kb {

// A list of callbacks, called in subscription order. Subscribing and unsubscribing are atomic with respect to
// each other (any thread); a raise calls a snapshot of the list with no lock held, so a callback may
// subscribe or unsubscribe, which takes effect from the next raise.
template <class... Args>
class AdEvent {
public:
    using Callback = std::function<void(Args...)>;
    using Token = std::uint64_t;  // 0 is never a subscription

    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    Token subscribe(Callback callback) {
        if (!callback) return 0;
        std::lock_guard lock(mutex_);
        const Token token = next_++;
        list_.emplace_back(token, std::make_shared<Callback>(std::move(callback)));
        return token;
    }
    bool unsubscribe(Token token) {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(list_.begin(), list_.end(), [token](const auto& e) { return e.first == token; });
        if (it == list_.end()) return false;
        list_.erase(it);
        return true;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        list_.clear();
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return list_.size();
    }
    void raise(Args... args) const {
        std::vector<std::shared_ptr<Callback>> snapshot;
        {
            std::lock_guard lock(mutex_);
            if (list_.empty()) return;
            snapshot.reserve(list_.size());
            for (const auto& e : list_) snapshot.push_back(e.second);
        }
        for (const auto& cb : snapshot) (*cb)(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<Token, std::shared_ptr<Callback>>> list_;
    Token next_ = 1;
};

// What a load asks for. Naming a test device asks the network for test ads on that device.
class AdRequest {
public:
    // The test-device name of a simulator or headless run.
    static constexpr std::string_view kTestDeviceSimulator = "SIMULATOR";

    class Builder;

    const std::vector<std::string>& testDevices() const { return testDevices_; }
    bool namesTestDevice(std::string_view device) const {
        return std::find(testDevices_.begin(), testDevices_.end(), device) != testDevices_.end();
    }

private:
    friend class Builder;
    std::vector<std::string> testDevices_;
};

class AdRequest::Builder {
public:
    Builder& addTestDevice(std::string_view device) {
        request_.testDevices_.emplace_back(device);
        return *this;
    }
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

enum class AdFormat { Banner, Interstitial, RewardedVideo };

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A banner's size in pixels; the smart banner spans the screen width and takes its height from the screen
// height.
struct AdSize {
    int width = 0;
    int height = 0;
    bool smart = false;

    static constexpr AdSize Banner() { return {320, 50, false}; }
    static constexpr AdSize MediumRectangle() { return {300, 250, false}; }
    static constexpr AdSize IABBanner() { return {468, 60, false}; }
    static constexpr AdSize Leaderboard() { return {728, 90, false}; }
    static constexpr AdSize SmartBanner() { return {0, 0, true}; }

    // Smart-banner height for a screen height in pixels: 32 up to 400, 50 up to 720, 90 above.
    static int smartBannerHeight(float screenHeight) {
        const long h = std::lround(screenHeight);
        return h <= 400 ? 32 : h <= 720 ? 50 : 90;
    }
    int pixelWidth(float screenWidth) const { return smart ? static_cast<int>(std::lround(screenWidth)) : width; }
    int pixelHeight(float screenHeight) const { return smart ? smartBannerHeight(screenHeight) : height; }
    constexpr bool operator==(const AdSize&) const = default;
};

struct AdReward {
    std::string type;
    double amount = 0.0;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    // Starts a load; a banner that is shown appears once it has loaded.
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Removes the banner for good: it raises no more events and later calls do nothing.
    virtual void destroy() = 0;
    virtual bool isVisible() const = 0;  // loaded, shown and not destroyed

    AdEvent<> OnAdLoaded;
    AdEvent<const std::string&> OnAdFailedToLoad;  // the network's reason
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    // Loaded and not yet shown: showing uses the ad up.
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;  // nothing unless loaded
    virtual void destroy() = 0;

    AdEvent<> OnAdLoaded;
    AdEvent<const std::string&> OnAdFailedToLoad;
    AdEvent<> OnAdClosed;
};

// The SDK's one shared rewarded-video object.
class RewardBasedVideoAd {
public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;  // nothing unless loaded

    AdEvent<> OnAdLoaded;
    AdEvent<const std::string&> OnAdFailedToLoad;
    AdEvent<> OnAdClosed;
    AdEvent<const AdReward&> OnAdRewarded;  // the video was watched to the end
};

// The service: world.service<kb::AdSdk>().
class AdSdk {
public:
    virtual ~AdSdk() = default;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    // The same object on every call.
    virtual std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo() = 0;
    // The ad unit identifiers the network publishes for test ads of each format.
    virtual std::string testAdUnitId(AdFormat format) const = 0;
};

}  // namespace kb
