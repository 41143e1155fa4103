#pragma once
// The process-wide ads controller. Its class holds the two ad flags that the game raises.
// The first controller created keeps its object alive across scene loads and serves the whole process; a
// later one (a scene that carries its own) clears the flags and destroys its object. Once per frame the
// serving controller shows a due interstitial and shows or hides the banner as the flags ask.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/AdSdk.h"
#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace kb {
template <class C>
class TypeBuilder;
class PreferenceStore;
}  // namespace kb

enum class BannerPosition : int {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
enum class BannerSize : int { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3, SmartBanner = 4 };

template <>
struct kb::EnumNames<BannerPosition> {
    static constexpr const char* names[] = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                            "BottomLeft", "BottomRight", "Center"};
};
template <>
struct kb::EnumNames<BannerSize> {
    static constexpr const char* names[] = {"Banner", "MediumRectangle", "IABBanner", "Leaderboard", "SmartBanner"};
};

using OnInterstitialAdLoadedAction = std::function<void()>;
using OnRewardBasedVideoAdLoadedAction = std::function<void()>;
// Hears whether the reward of a rewarded showing was earned.
using RewardedVideoCallback = std::function<void(bool)>;

class AdsController : public kb::Component {
public:
    // 1 asks for an interstitial as soon as one is loaded (reset to 0 when shown); other values ask for nothing.
    static inline std::int32_t adcounter = 0;
    // 1 asks for the banner to be shown, 0 for it to be hidden; other values ask for nothing.
    static inline std::int32_t banner_hide = 0;
    // The controller that serves the process; none once its object is gone (with the world that held it).
    static inline kb::Handle<AdsController> instance;
    // What a button that leaves the screen asks of the ads: the banner hidden and an interstitial as soon as one
    // is loaded.
    static void hideBannerAndAskInterstitial() {
        banner_hide = 0;
        adcounter = 1;
    }

    // --- run-time state ---
    std::shared_ptr<kb::BannerView> bannerView;
    std::shared_ptr<kb::InterstitialAd> interstitial;
    std::shared_ptr<kb::RewardBasedVideoAd> rewardBasedVideo;
    bool rewardBasedEventHandlersSet = false;
    bool rewardedVideoWatched = false;
    RewardedVideoCallback rewardedCallback;
    kb::AdEvent<> OnInterstitialAdLoaded;      // callbacks of type OnInterstitialAdLoadedAction
    kb::AdEvent<> OnRewardBasedVideoAdLoaded;  // callbacks of type OnRewardBasedVideoAdLoadedAction

    // --- scene settings ---
    bool testMode = false;
    std::string androidBannerId = "kerbstone-prod/banner";
    std::string androidInterstitialId = "kerbstone-prod/interstitial";
    std::string androidRewarededId = "kerbstone-prod/rewarded";
    BannerPosition bannerPosition = BannerPosition::Top;
    BannerSize bannerSize = BannerSize::SmartBanner;

    // --- operations ---
    void ShowBanner();
    void HideBanner();
    void ChangeBannerPosition(BannerPosition position);
    void ChangeBannerSize(BannerSize size);
    int GetBannerWidth() const;
    int GetBannerHeight() const;
    // Where the banner is on the screen (pixels, origin bottom-left) while it shows; an empty rect otherwise.
    kb::Rect bannerRect() const;
    void ShowInterstitial();
    bool IsInterstitialLoaded() const;
    void ShowRewardBasedVideo(RewardedVideoCallback callback);
    bool IsRewardedBasedVideoLoaded() const;
    void DisableAds();

    // Whether this controller is the one serving the process.
    bool serving() const { return serving_; }

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;

    static void describe(kb::TypeBuilder<AdsController>& t);

    // The retry waits after a failed load, in seconds.
    static constexpr float kBannerRetrySeconds = 6.0f;
    static constexpr float kInterstitialRetrySeconds = 10.0f;
    static constexpr float kRewardedRetrySeconds = 30.0f;

private:
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void DestroyBanner();
    void DestroyInterstitial();
    void RewardBasedVideoClosed();
    kb::Routine RetryBanner(std::weak_ptr<kb::BannerView> failed);
    kb::Routine RetryInterstitial();
    kb::Routine RetryRewardBasedVideo();
    bool AdsEnabled();
    kb::PreferenceStore& prefs();
    kb::AdSdk* sdk() const;

    bool serving_ = false;
    kb::AdEvent<>::Token rewardedLoadedToken_ = 0;
    kb::AdEvent<>::Token rewardedClosedToken_ = 0;
    kb::AdEvent<const std::string&>::Token rewardedFailToken_ = 0;
    kb::AdEvent<const kb::AdReward&>::Token rewardedRewardToken_ = 0;
};
