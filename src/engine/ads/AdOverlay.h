#pragma once
// What the window, the interface layer and tools see of the ads on screen: the overlays to show, and a press
// that an overlay may claim before it reaches the game. The ad network serves it as the world's AdOverlay
// service. Rects are in pixels with the origin at the bottom left, as Input's pointer.
#include <optional>
#include <string>
#include <vector>

#include "platform/AdSdk.h"
#include "platform/Math.h"

namespace kb::engine {

class AdOverlay {
public:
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

    virtual ~AdOverlay() = default;

    // --- show ---
    virtual std::vector<BannerOverlay> banners() const = 0;  // the banners on screen
    virtual std::optional<FullScreenOverlay> fullScreenAd() const = 0;
    // Length of a rewarded video in seconds, for its playback bar.
    virtual float rewardedSeconds() const = 0;

    // --- press and claim ---
    // A press at a pointer position: closes the full-screen ad when it hits its close button. True when an
    // overlay claimed the press (it then does not reach the game).
    virtual bool pointerPressed(Vector2 position) = 0;

    // Ads created and not destroyed (the shared rewarded video counts once): what a soak run watches for leaks.
    virtual int liveAds(AdFormat format) const = 0;
};

}  // namespace kb::engine
