/*
 * Keeps a banner, an interstitial and a rewarded video requested from the ad SDK, and shows them
 * on demand. onCreated settles which controller serves, onFirstFrame sends the first requests, and
 * onFrame then acts on the two static flags. SDK events drive the rest: a failed load starts a
 * routine that waits and requests again, and a closed ad leads to a new request. The stored ads
 * switch governs the banner and the interstitial, while the rewarded video runs regardless of it.
 */
#include "ads/AdsController.h"

#include <cmath>
#include <utility>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

namespace {
// AdsEnabled compares the stored text with kYes exactly, so a missing value or any other text
// counts as switched off.
constexpr const char* kYes = "Yes";
constexpr const char* kNo = "No";

// Every size and position the game asks for is served as a smart banner at the top of the screen.
kb::AdSize sdkSize(BannerSize) { return kb::AdSize::SmartBanner(); }
// bannerRect assumes this placement and the full screen width, so a change here or in sdkSize
// needs a matching change there.
kb::AdPosition sdkPosition(BannerPosition) { return kb::AdPosition::Top; }

kb::AdRequest testDeviceRequest() {
    return kb::AdRequest::Builder().addTestDevice(kb::AdRequest::kTestDeviceSimulator).build();
}
}  // namespace

// ---------------------------------------------------------------- life cycle

void AdsController::onCreated() {
    // A scene that carries a controller clears both flags when it loads, whether or not its controller
    // serves.
    adcounter = 0;
    banner_hide = 0;
    // The handle is empty again once the former controller's object is gone, so a controller
    // created after that takes over.
    if (!instance) {
        instance = this;
        // The other life cycle methods return early without this flag, so a duplicate on its way
        // out requests nothing and leaves the flags and ads of the serving controller alone.
        serving_ = true;
        world().keepAlive(gameObject());
    } else if (instance.get() != this) {
        // This destroys the object that this component belongs to, so no code that uses members
        // may follow it.
        world().destroyImmediate(gameObject());
    }
}

void AdsController::onFirstFrame() {
    if (!serving_) return;
    adcounter = 0;
    banner_hide = 0;
    kb::PreferenceStore& store = prefs();
    // Only a store without this mark gets ads switched on. DisableAds leaves the mark in place, so
    // its "No" survives later starts instead of being overwritten here.
    if (store.getString(ProgressKeys::AdsStatusIsSet) != kYes) {
        store.setString(ProgressKeys::AdsStatusIsSet, kYes);
        store.setString(ProgressKeys::AdsEnabled, kYes);
    }
    kb::AdSdk* s = sdk();
    if (!s) kb::log::warning("No ad SDK is installed: no ads will be requested");
    // The ids must be swapped before the requests below, which read these fields; the scene's own
    // ids are lost for this controller from here on.
    if (testMode && s) {
        androidBannerId = s->testAdUnitId(kb::AdFormat::Banner);
        androidInterstitialId = s->testAdUnitId(kb::AdFormat::Interstitial);
        androidRewarededId = s->testAdUnitId(kb::AdFormat::RewardedVideo);
    }
    if (AdsEnabled()) {
        RequestBanner();
        RequestInterstitial();
    }
    RequestRewardBasedVideo();
    // A trace for the log's readers (tests); kept off the console, where it meant nothing to a player.
    kb::log::debug("banner_hide--------" + std::to_string(banner_hide));
}

void AdsController::onFrame() {
    if (!serving_) return;
    // Until an ad is loaded the flag stays at 1, so the ask waits across frames. It is cleared
    // before show, so one ask shows one ad, and an ask raised while show runs is not wiped out.
    if (adcounter == 1 && interstitial && interstitial->isLoaded()) {
        adcounter = 0;
        interstitial->show();
    }
    // The flag is applied again on every frame, so a direct ShowBanner or HideBanner call holds
    // only until the next frame if the flag is 0 or 1 and says otherwise.
    if (bannerView) {
        if (banner_hide == 0)
            bannerView->hide();
        else if (banner_hide == 1)
            bannerView->show();
    }
}

void AdsController::onDestroyed() {
    if (!serving_) return;
    // Nobody would hide or close them any more.
    DestroyBanner();
    DestroyInterstitial();
    // The rewarded object belongs to the SDK and is shared, so it is not destroyed here; only this
    // controller's four handlers are taken off it, by the tokens kept when they were subscribed.
    if (rewardBasedVideo && rewardBasedEventHandlersSet) {
        rewardBasedVideo->OnAdLoaded.unsubscribe(rewardedLoadedToken_);
        rewardBasedVideo->OnAdFailedToLoad.unsubscribe(rewardedFailToken_);
        rewardBasedVideo->OnAdClosed.unsubscribe(rewardedClosedToken_);
        rewardBasedVideo->OnAdRewarded.unsubscribe(rewardedRewardToken_);
        rewardBasedEventHandlersSet = false;
    }
    rewardedCallback = nullptr;
}

// ---------------------------------------------------------------- operations

void AdsController::ShowBanner() {
    if (bannerView) bannerView->show();
}

void AdsController::HideBanner() {
    if (bannerView) bannerView->hide();
}

void AdsController::ChangeBannerPosition(BannerPosition position) {
    bannerPosition = position;
    // RequestBanner would drop the old banner itself, but with ads switched off it isn't called,
    // and the banner must go then too. The new setting is kept either way for a later request.
    DestroyBanner();
    if (AdsEnabled()) RequestBanner();
}

void AdsController::ChangeBannerSize(BannerSize size) {
    bannerSize = size;
    DestroyBanner();
    if (AdsEnabled()) RequestBanner();
}

int AdsController::GetBannerWidth() const { return static_cast<int>(std::lround(world().input().screenSize().x)); }

kb::Rect AdsController::bannerRect() const {
    if (!bannerView || !bannerView->isVisible()) return {};
    const float h = static_cast<float>(GetBannerHeight());
    // The origin is at the bottom left, so a banner at the top starts one banner height below the
    // upper edge: on a screen 1920 high with a banner of 90, y is 1830.
    return {0.0f, world().input().screenSize().y - h, static_cast<float>(GetBannerWidth()), h};
}

int AdsController::GetBannerHeight() const { return kb::AdSize::smartBannerHeight(world().input().screenSize().y); }

void AdsController::ShowInterstitial() {
    // Nothing is remembered when no ad is ready; a caller that wants to wait for one sets
    // adcounter to 1 instead.
    if (AdsEnabled() && interstitial && interstitial->isLoaded()) interstitial->show();
}

bool AdsController::IsInterstitialLoaded() const { return interstitial && interstitial->isLoaded(); }

void AdsController::ShowRewardBasedVideo(RewardedVideoCallback callback) {
    // Without a loaded video the callback is dropped and never called, so callers should ask
    // IsRewardedBasedVideoLoaded first.
    if (!rewardBasedVideo || !rewardBasedVideo->isLoaded()) return;
    // Stored before show, so that a close event finds it however early it comes. A second call
    // replaces a callback that is still pending.
    rewardedCallback = std::move(callback);
    rewardBasedVideo->show();
}

bool AdsController::IsRewardedBasedVideoLoaded() const { return rewardBasedVideo && rewardBasedVideo->isLoaded(); }

void AdsController::DisableAds() {
    // The switch is written before the ads are destroyed, so a retry routine that wakes later
    // finds it off and ends.
    prefs().setString(ProgressKeys::AdsEnabled, kNo);
    DestroyBanner();
    DestroyInterstitial();
}

// ---------------------------------------------------------------- requests

void AdsController::RequestBanner() {
    kb::AdSdk* s = sdk();
    if (!s) return;
    DestroyBanner();
    bannerView = s->createBanner(androidBannerId, sdkSize(bannerSize), sdkPosition(bannerPosition));
    bannerView->loadAd(testDeviceRequest());
    bannerView->show();
    const kb::Handle<AdsController> self(this);
    // The handler is stored inside the banner's own event. Capturing a shared_ptr there would make
    // the banner own itself and never be freed; the weak one only identifies which banner failed.
    const std::weak_ptr<kb::BannerView> banner = bannerView;
    bannerView->OnAdFailedToLoad.subscribe([self, banner](const std::string&) {
        if (AdsController* c = self.get()) c->startRoutine(c->RetryBanner(banner));
    });
}

void AdsController::RequestInterstitial() {
    kb::AdSdk* s = sdk();
    if (!s) return;
    DestroyInterstitial();
    interstitial = s->createInterstitial(androidInterstitialId);
    interstitial->loadAd(testDeviceRequest());
    const kb::Handle<AdsController> self(this);
    const std::weak_ptr<kb::InterstitialAd> ad = interstitial;
    interstitial->OnAdFailedToLoad.subscribe([self](const std::string&) {
        if (AdsController* c = self.get()) c->startRoutine(c->RetryInterstitial());
    });
    interstitial->OnAdLoaded.subscribe([self] {
        if (AdsController* c = self.get()) c->OnInterstitialAdLoaded.raise();
    });
    interstitial->OnAdClosed.subscribe([self, ad] {
        AdsController* c = self.get();
        // Locking gives a strong reference that keeps the ad alive while DestroyInterstitial
        // resets the member during the ad's own event.
        const auto closed = ad.lock();
        // A close from an ad that has since been replaced or dropped is ignored; after DisableAds
        // the member is null, so nothing new is requested.
        if (!c || !closed || c->interstitial != closed) return;
        c->DestroyInterstitial();
        c->RequestInterstitial();
    });
}

void AdsController::RequestRewardBasedVideo() {
    kb::AdSdk* s = sdk();
    if (!s) return;
    rewardBasedVideo = s->rewardBasedVideo();
    rewardBasedVideo->loadAd(kb::AdRequest::Builder().build(), androidRewarededId);
    // Later calls reload the same shared object, which still has the handlers. Subscribing again
    // would run them twice for one event and lose the first tokens.
    if (rewardBasedEventHandlersSet) return;
    const kb::Handle<AdsController> self(this);
    rewardedFailToken_ = rewardBasedVideo->OnAdFailedToLoad.subscribe([self](const std::string&) {
        if (AdsController* c = self.get()) c->startRoutine(c->RetryRewardBasedVideo());
    });
    rewardedLoadedToken_ = rewardBasedVideo->OnAdLoaded.subscribe([self] {
        if (AdsController* c = self.get()) c->OnRewardBasedVideoAdLoaded.raise();
    });
    rewardedClosedToken_ = rewardBasedVideo->OnAdClosed.subscribe([self] {
        if (AdsController* c = self.get()) c->RewardBasedVideoClosed();
    });
    rewardedRewardToken_ = rewardBasedVideo->OnAdRewarded.subscribe([self](const kb::AdReward&) {
        // The reward is only noted here; the callback hears of it when the video closes.
        if (AdsController* c = self.get()) c->rewardedVideoWatched = true;
    });
    rewardBasedEventHandlersSet = true;
}

void AdsController::RewardBasedVideoClosed() {
    // The next video is requested first, so loading is already under way when the callback runs.
    RequestRewardBasedVideo();
    // The callback hears the outcome once; state is reset before it runs, so it may start another showing.
    RewardedVideoCallback callback = std::move(rewardedCallback);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    rewardedCallback = nullptr;
    const bool watched = rewardedVideoWatched;
    rewardedVideoWatched = false;
    if (callback) callback(watched);
}

void AdsController::DestroyBanner() {
    if (!bannerView) return;
    bannerView->destroy();
    bannerView.reset();
}

void AdsController::DestroyInterstitial() {
    if (!interstitial) return;
    interstitial->destroy();
    interstitial.reset();
}

// A retry that is still waiting when ads are switched off brings nothing back. Nor does one whose banner was
// rebuilt meanwhile (ChangeBannerSize / ChangeBannerPosition): the new banner retries on its own failure, and a
// second retry would start a second chain of requests with every rebuild.
kb::Routine AdsController::RetryBanner(std::weak_ptr<kb::BannerView> failed) {
    // The weak pointer is a by-value parameter, so the coroutine keeps its own copy across this
    // wait; a reference could dangle by the time it resumes.
    co_await kb::WaitSeconds{kBannerRetrySeconds};
    // If a banner fails at second 0 and a size change builds another at second 3, the routine
    // wakes at second 6, finds a different banner in place and ends.
    if (!AdsEnabled() || bannerView != failed.lock()) co_return;
    DestroyBanner();
    RequestBanner();
}

kb::Routine AdsController::RetryInterstitial() {
    // There is no limit on attempts: if the new request fails too, its handler starts another
    // routine with its own 10-second wait.
    co_await kb::WaitSeconds{kInterstitialRetrySeconds};
    if (!AdsEnabled()) co_return;
    DestroyInterstitial();
    RequestInterstitial();
}

// The rewarded video does not depend on the ads switch; the shared object is kept.
kb::Routine AdsController::RetryRewardBasedVideo() {
    co_await kb::WaitSeconds{kRewardedRetrySeconds};
    RequestRewardBasedVideo();
}

// ---------------------------------------------------------------- services

bool AdsController::AdsEnabled() { return prefs().getString(ProgressKeys::AdsEnabled) == kYes; }

kb::PreferenceStore& AdsController::prefs() { return ProgressKeys::store(world()); }

// Null when the world has no ad SDK, which is why each request method checks the result before
// using it.
kb::AdSdk* AdsController::sdk() const { return world().service<kb::AdSdk>(); }

// ---------------------------------------------------------------- registration

void AdsController::describe(kb::TypeBuilder<AdsController>& t) {
    // The registered names are plain strings, so renaming a member does not change them.
    t.field("testMode", &AdsController::testMode)
        .field("androidBannerId", &AdsController::androidBannerId)
        .field("androidInterstitialId", &AdsController::androidInterstitialId)
        .field("androidRewarededId", &AdsController::androidRewarededId)
        .field("bannerPosition", &AdsController::bannerPosition)
        .field("bannerSize", &AdsController::bannerSize)
        .method("ShowBanner", &AdsController::ShowBanner)
        .method("HideBanner", &AdsController::HideBanner)
        .method("ShowInterstitial", &AdsController::ShowInterstitial)
        .method("DisableAds", &AdsController::DisableAds);
}

static void registerAdsTypes(kb::TypeRegistry& r) { r.add<AdsController>("AdsController"); }
KB_REGISTER_TYPES(registerAdsTypes)
