/*
 * Drives the ads controller frame by frame against a simulated ad network and checks which ads it
 * requests, shows, replaces and drops. Control reaches the controller in three ways: the stored
 * "AdsStatusIsSet" and "AdsEnabled" texts, the static flags adcounter and banner_hide, and direct
 * calls. Network settings, stored texts and screen size are put in place before the controller is
 * added, because its start already requests ads. The flags are set only after the first frame,
 * because the start clears them. Requests go out within the first frame and are checked as loaded
 * after the second, hence the frequent frames(2).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "tests/ads/AdsFixture.h"

namespace kb::test {
namespace {

using AdsControllerTest = AdsFixture;
// Length of a frame in seconds. The retry test allows 1.5 of them, 25 ms, because it notices a
// load only once a frame has ended.
constexpr double kFrame = 1.0 / 60.0;

const char* kSceneWithController = R"({"objects": [{"id": "ads", "name": "Ads", "components": [
    {"type": "AdsController", "androidBannerId": "unit/banner", "androidInterstitialId": "unit/interstitial",
     "androidRewarededId": "unit/rewarded", "bannerSize": "Leaderboard"}]}]})";
// Same object id as in the first scene but another name, so a lookup by name tells which of the
// two controllers is left.
const char* kLaterSceneWithController = R"({"objects": [{"id": "ads", "name": "Ads2", "components": [
    {"type": "AdsController"}]}]})";
const char* kSceneWithoutController = R"({"objects": [{"id": "road", "name": "Road"}]})";

// ---------------------------------------------------------------- start and the ads switch

TEST_F(AdsControllerTest, FreshInstallTurnsAdsOnAndRequestsAllThree) {
    // The capture has to exist before the scene loads, or a line logged during the start would not
    // be counted.
    log::Capture log;
    tw.load(kSceneWithController);
    frames(1);

    EXPECT_EQ(prefs->getString("AdsStatusIsSet"), "Yes");
    EXPECT_EQ(prefs->getString("AdsEnabled"), "Yes");
    // Indexing pins the order of the requests as well as their content: banner, interstitial,
    // rewarded. The first two name a test device, while the rewarded request carries none.
    const auto loads = network->loads();
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].format, AdFormat::Banner);
    EXPECT_EQ(loads[0].adUnitId, "unit/banner");
    EXPECT_EQ(loads[0].testDevices, std::vector<std::string>{"SIMULATOR"});
    EXPECT_EQ(loads[1].format, AdFormat::Interstitial);
    EXPECT_EQ(loads[1].adUnitId, "unit/interstitial");
    EXPECT_EQ(loads[1].testDevices, std::vector<std::string>{"SIMULATOR"});
    EXPECT_EQ(loads[2].format, AdFormat::RewardedVideo);
    EXPECT_EQ(loads[2].adUnitId, "unit/rewarded");
    EXPECT_TRUE(loads[2].testDevices.empty());
    EXPECT_EQ(log.count("banner_hide--------0"), 1);

    // One frame was enough to send the requests; the loaded state is checked a frame later.
    frames(1);
    auto& ads = tw.component<AdsController>("Ads");
    EXPECT_TRUE(ads.IsInterstitialLoaded());
    EXPECT_TRUE(ads.IsRewardedBasedVideoLoaded());
    EXPECT_EQ(ads.bannerSize, BannerSize::Leaderboard);
}

struct SwitchCase {
    const char* statusIsSet;
    const char* enabled;
    const char* enabledAfterStart;
    bool bannerAndInterstitial;
};

class AdsSwitchTest : public AdsFixture, public ::testing::WithParamInterface<SwitchCase> {};

// Start keeps the stored switch only if the status text is exactly "Yes"; otherwise it writes
// "Yes" to both keys. So the row "No", "No" ends with ads on and one banner and one interstitial
// requested, while "Yes", "No" requests neither. The rewarded video is requested once in each row.
TEST_P(AdsSwitchTest, StartHonoursTheStoredSwitch) {
    const SwitchCase& c = GetParam();
    // An empty text is not written, so the key stays missing instead of holding an empty value.
    if (*c.statusIsSet) prefs->setString("AdsStatusIsSet", c.statusIsSet);
    if (*c.enabled) prefs->setString("AdsEnabled", c.enabled);
    AdsController& ads = addController();
    frames(2);

    EXPECT_EQ(prefs->getString("AdsStatusIsSet"), "Yes");
    EXPECT_EQ(prefs->getString("AdsEnabled"), c.enabledAfterStart);
    const int expected = c.bannerAndInterstitial ? 1 : 0;
    EXPECT_EQ(network->loadCount(AdFormat::Banner), expected);
    EXPECT_EQ(network->loadCount(AdFormat::Interstitial), expected);
    EXPECT_EQ(network->loadCount(AdFormat::RewardedVideo), 1);
    EXPECT_EQ(ads.bannerView != nullptr, c.bannerAndInterstitial);
    EXPECT_EQ(ads.interstitial != nullptr, c.bannerAndInterstitial);
    EXPECT_TRUE(ads.IsRewardedBasedVideoLoaded());
}

INSTANTIATE_TEST_SUITE_P(Switch, AdsSwitchTest,
                         ::testing::Values(SwitchCase{"", "", "Yes", true},         // fresh install
                                           SwitchCase{"Yes", "Yes", "Yes", true},   //
                                           SwitchCase{"Yes", "No", "No", false},    // a "No" survives restarts
                                           SwitchCase{"No", "No", "Yes", true},     // not initialised: again on
                                           SwitchCase{"yes", "No", "Yes", true}));  // keys and values match exactly

TEST_F(AdsControllerTest, TestModeUsesTheNetworksTestIdentifiers) {
    addController("Ads", true);
    frames(2);
    const auto loads = network->loads();
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].adUnitId, SimulatedAdNetwork::kTestBannerId);
    EXPECT_EQ(loads[1].adUnitId, SimulatedAdNetwork::kTestInterstitialId);
    EXPECT_EQ(loads[2].adUnitId, SimulatedAdNetwork::kTestRewardedId);
}

// ---------------------------------------------------------------- the flags, every frame

TEST_F(AdsControllerTest, BannerFollowsItsFlagOnEveryFrame) {
    // The flag is applied anew on each frame: 1 shows the banner and 0 hides it, so a direct
    // ShowBanner or HideBanner that disagrees lasts only until the next frame. With 2 the direct
    // calls hold, which is why those checks run for three frames.
    AdsController& ads = addController();
    frames(2);
    EXPECT_FALSE(bannerOnScreen()) << "0 hides the banner shown at start";

    AdsController::banner_hide = 1;
    frames(1);
    EXPECT_TRUE(bannerOnScreen());
    ads.HideBanner();
    frames(1);
    EXPECT_TRUE(bannerOnScreen()) << "shown again while the flag holds 1";

    AdsController::banner_hide = 0;
    frames(1);
    EXPECT_FALSE(bannerOnScreen());
    ads.ShowBanner();
    frames(1);
    EXPECT_FALSE(bannerOnScreen()) << "hidden again while the flag holds 0";

    AdsController::banner_hide = 2;  // asks for nothing either way
    ads.ShowBanner();
    frames(3);
    EXPECT_TRUE(bannerOnScreen());
    ads.HideBanner();
    frames(3);
    EXPECT_FALSE(bannerOnScreen());
}

TEST_F(AdsControllerTest, DueInterstitialWaitsForALoadThenShowsAndClearsTheFlag) {
    configure("fail=interstitial:1");  // the first load fails; the retry loads
    AdsController& ads = addController();
    frames(2);
    AdsController::adcounter = 1;
    // The retry comes 10 seconds after the failure, so at 9 seconds nothing is loaded yet. The
    // flag has to stay at 1 meanwhile, or the due ad would be lost.
    seconds(9.0);
    EXPECT_EQ(AdsController::adcounter, 1);
    EXPECT_FALSE(network->fullScreenAd());

    // Up to 180 frames, 3 seconds, reach past the retry at 10 seconds. The loop stops on the very
    // frame the load arrives, so the flag can still be seen at 1 before the next frame shows the
    // ad and clears it.
    for (int i = 0; i < 180 && !ads.IsInterstitialLoaded(); ++i) frames(1);
    ASSERT_TRUE(ads.IsInterstitialLoaded());
    EXPECT_EQ(AdsController::adcounter, 1);
    frames(1);  // the first frame that sees it loaded shows it
    EXPECT_EQ(AdsController::adcounter, 0);
    EXPECT_TRUE(fullScreenOnScreen(AdFormat::Interstitial));
    EXPECT_FALSE(ads.IsInterstitialLoaded());
}

TEST_F(AdsControllerTest, ClosedInterstitialIsReplacedAtOnce) {
    AdsController& ads = addController();
    std::vector<std::string> heard;
    // Subscribed before any frame runs, so the very first load is heard. Handlers are called in
    // the order they subscribed.
    ads.OnInterstitialAdLoaded.subscribe([&] { heard.push_back("first"); });
    const auto second = ads.OnInterstitialAdLoaded.subscribe([&] { heard.push_back("second"); });
    frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));

    AdsController::adcounter = 1;
    frames(1);
    ASSERT_TRUE(fullScreenOnScreen(AdFormat::Interstitial));
    // Kept to prove that the controller holds a different ad after the close.
    const auto shown = ads.interstitial;
    EXPECT_EQ(network->loadCount(AdFormat::Interstitial), 1) << "the next one waits for the close";

    // Removed between the two loads, so the second load adds only "first". The remaining handler
    // hears it without subscribing again, so subscriptions outlast the ad that is replaced.
    ASSERT_TRUE(ads.OnInterstitialAdLoaded.unsubscribe(second));
    ASSERT_TRUE(network->closeFullScreenAd());
    frames(2);
    EXPECT_EQ(network->loadCount(AdFormat::Interstitial), 2);
    EXPECT_NE(ads.interstitial, shown);
    EXPECT_EQ(network->liveAds(AdFormat::Interstitial), 1);
    EXPECT_TRUE(ads.IsInterstitialLoaded());
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "first"}));
}

TEST_F(AdsControllerTest, OtherFlagValuesAskForNothing) {
    AdsController& ads = addController();
    frames(2);
    // Only 1 asks for an interstitial. Another value is neither acted on nor reset, so the 2 stays
    // and the loaded ad is kept.
    AdsController::adcounter = 2;
    frames(3);
    EXPECT_EQ(AdsController::adcounter, 2);
    EXPECT_FALSE(network->fullScreenAd());
    EXPECT_TRUE(ads.IsInterstitialLoaded());
}

// ShowInterstitial reads the stored switch when called, while the adcounter path needs only a
// loaded ad. Writing the text directly, instead of calling DisableAds, keeps the interstitial
// alive so that the flag still has something to show.
TEST_F(AdsControllerTest, ShowInterstitialChecksTheSwitchButTheFlagDoesNot) {
    AdsController& ads = addController();
    frames(2);
    prefs->setString("AdsEnabled", "No");  // switched off behind the controller's back
    ads.ShowInterstitial();
    EXPECT_FALSE(network->fullScreenAd());
    AdsController::adcounter = 1;
    frames(1);
    EXPECT_TRUE(fullScreenOnScreen(AdFormat::Interstitial));
    EXPECT_EQ(AdsController::adcounter, 0);
}

// ---------------------------------------------------------------- retries

struct RetryCase {
    // A setting without a count, such as "fail=banner", fails each load, while "fail=banner:1"
    // fails just the first.
    const char* settings;
    AdFormat format;
    double wait;
};

class AdsRetryTest : public AdsFixture, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(AdsRetryTest, FailedLoadsRetryAfterTheSameWaitForever) {
    const RetryCase& c = GetParam();
    configure(c.settings);
    addController();
    std::vector<double> loadTimes;
    int seen = 0;
    // The time limit only keeps a missing retry from looping without end. For the banner the
    // fourth load is due about 18 seconds after the first, and the limit is 26.
    while (loadTimes.size() < 4 && now() < 4 * c.wait + 2.0) {
        frames(1);
        if (network->loadCount(c.format) > seen) {
            seen = network->loadCount(c.format);
            loadTimes.push_back(now());
        }
    }
    ASSERT_EQ(loadTimes.size(), 4u);
    // Comparing neighbouring loads shows that the wait neither grows nor runs out: three banner
    // gaps of 6 seconds each, within 25 ms.
    for (size_t i = 1; i < loadTimes.size(); ++i)
        EXPECT_NEAR(loadTimes[i] - loadTimes[i - 1], c.wait, 1.5 * kFrame) << "retry " << i;
    // Only the failing ad retries, and a retried banner or interstitial replaces the one that failed.
    for (AdFormat other : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo})
        if (other != c.format) {
            EXPECT_EQ(network->loadCount(other), 1);
        }
    EXPECT_EQ(network->liveAds(c.format), 1);
}

INSTANTIATE_TEST_SUITE_P(Retry, AdsRetryTest,
                         ::testing::Values(RetryCase{"fail=banner", AdFormat::Banner, 6.0},
                                           RetryCase{"fail=interstitial", AdFormat::Interstitial, 10.0},
                                           RetryCase{"fail=rewarded", AdFormat::RewardedVideo, 30.0}));

TEST_F(AdsControllerTest, RetryStillWaitingWhenAdsAreSwitchedOffBringsNothingBack) {
    configure("fail=banner:1,fail=interstitial:1,fail=rewarded:1");
    AdsController& ads = addController();
    frames(2);  // all three failed; their retries wait
    ads.DisableAds();
    // Both flags ask for an ad, so a retry that brought a banner or interstitial back would become
    // visible.
    AdsController::banner_hide = 1;
    AdsController::adcounter = 1;
    // Outlasts the longest wait: the banner retry was due after 6 seconds, the interstitial after
    // 10 and the rewarded after 30. Only the rewarded count rises to 2.
    seconds(31.0);
    EXPECT_EQ(network->loadCount(AdFormat::Banner), 1);
    EXPECT_EQ(network->loadCount(AdFormat::Interstitial), 1);
    EXPECT_EQ(network->liveAds(AdFormat::Banner), 0);
    EXPECT_EQ(network->liveAds(AdFormat::Interstitial), 0);
    EXPECT_FALSE(bannerOnScreen());
    EXPECT_FALSE(network->fullScreenAd());
    // The rewarded video does not depend on the switch.
    EXPECT_EQ(network->loadCount(AdFormat::RewardedVideo), 2);
    EXPECT_TRUE(ads.IsRewardedBasedVideoLoaded());
}

// ---------------------------------------------------------------- switching ads off

TEST_F(AdsControllerTest, DisableAdsRemovesBannerAndInterstitialForGood) {
    AdsController& ads = addController();
    frames(1);  // the start clears the flags
    // The banner is put on screen first, so that its disappearance after DisableAds proves
    // something.
    AdsController::banner_hide = 1;
    frames(1);
    ASSERT_TRUE(bannerOnScreen());

    ads.DisableAds();
    EXPECT_EQ(prefs->getString("AdsEnabled"), "No");
    EXPECT_EQ(ads.bannerView, nullptr);
    EXPECT_EQ(ads.interstitial, nullptr);
    EXPECT_EQ(network->liveAds(AdFormat::Banner), 0);
    EXPECT_EQ(network->liveAds(AdFormat::Interstitial), 0);

    // With both ads gone, none of these calls creates a new one. The due flag stays at 1 because
    // nothing was shown, and the size and position are still stored although no banner is built
    // for them.
    AdsController::adcounter = 1;
    ads.ShowInterstitial();
    ads.ChangeBannerSize(BannerSize::Banner);
    ads.ChangeBannerPosition(BannerPosition::Bottom);
    frames(3);
    EXPECT_FALSE(bannerOnScreen());
    EXPECT_FALSE(network->fullScreenAd());
    EXPECT_EQ(AdsController::adcounter, 1);
    EXPECT_EQ(network->loadCount(AdFormat::Banner), 1);
    EXPECT_EQ(ads.bannerSize, BannerSize::Banner);
    EXPECT_EQ(ads.bannerPosition, BannerPosition::Bottom);
    EXPECT_TRUE(ads.IsRewardedBasedVideoLoaded());
}

// ---------------------------------------------------------------- one controller for the process

TEST_F(AdsControllerTest, LaterControllerClearsTheFlagsAndRemovesItself) {
    tw.load(kSceneWithController);
    frames(2);
    AdsController* first = AdsController::instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->serving());

    AdsController::adcounter = 1;
    AdsController::banner_hide = 1;
    // No frame runs between this load and the checks below, so the flags are cleared and the later
    // controller is removed within the load itself.
    tw.load(kLaterSceneWithController);
    EXPECT_EQ(AdsController::adcounter, 0);
    EXPECT_EQ(AdsController::banner_hide, 0);
    EXPECT_EQ(AdsController::instance.get(), first);
    EXPECT_NE(tw->findObject("Ads"), nullptr) << "the first controller survives the load";
    EXPECT_EQ(tw->findObject("Ads2"), nullptr);
    EXPECT_EQ(tw->findAll<AdsController>().size(), 1u);

    frames(3);
    EXPECT_EQ(network->loads().size(), 3u) << "the later controller requests nothing";
    // The load cleared the flag, so it is set again to show that the surviving controller still
    // obeys it.
    AdsController::banner_hide = 1;
    frames(1);
    EXPECT_TRUE(bannerOnScreen());
}

TEST_F(AdsControllerTest, DueInterstitialSurvivesASceneChange) {
    configure("fail=interstitial:1");
    tw.load(kSceneWithController);
    frames(2);
    AdsController::adcounter = 1;
    // This scene brings no controller whose start would clear the flag, so the request stays due.
    // The retry comes 10 seconds after the failure, and 10.2 leaves time for the load and the
    // showing.
    tw.load(kSceneWithoutController);
    seconds(10.2);
    EXPECT_EQ(AdsController::adcounter, 0);
    EXPECT_TRUE(fullScreenOnScreen(AdFormat::Interstitial));
}

// ---------------------------------------------------------------- rewarded video

struct RewardCase {
    double watchSeconds;
    bool rewarded;
};

class AdsRewardTest : public AdsFixture, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(AdsRewardTest, CallbackHearsTheOutcomeOnce) {
    // Sets the countdown to 5 seconds; the rows at 4.9 and 5.1 close the video just before and
    // just after it ends.
    configure("watch=5");
    AdsController& ads = addController();
    frames(2);
    ASSERT_TRUE(ads.IsRewardedBasedVideoLoaded());

    std::vector<bool> heard, heardLate;
    ads.ShowRewardBasedVideo([&](bool earned) { heard.push_back(earned); });
    ASSERT_TRUE(fullScreenOnScreen(AdFormat::RewardedVideo));
    // This call must not replace the callback stored by the first one, or the outcome would go to
    // the wrong listener.
    ads.ShowRewardBasedVideo([&](bool earned) { heardLate.push_back(earned); });  // nothing loaded: ignored
    seconds(GetParam().watchSeconds);
    const int loadsBefore = network->loadCount(AdFormat::RewardedVideo);
    // Holds for the 5.1 second row too: a reward already earned is reported only after the video
    // closes.
    EXPECT_TRUE(heard.empty());

    ASSERT_TRUE(network->closeFullScreenAd());
    frames(2);
    EXPECT_EQ(heard, std::vector<bool>{GetParam().rewarded});
    EXPECT_TRUE(heardLate.empty());
    EXPECT_FALSE(ads.rewardedCallback);
    // If this stayed set after a fully watched video, the next showing would report a reward even
    // when closed at once.
    EXPECT_FALSE(ads.rewardedVideoWatched);
    EXPECT_EQ(network->loadCount(AdFormat::RewardedVideo), loadsBefore + 1) << "requested again at once";
    EXPECT_TRUE(ads.IsRewardedBasedVideoLoaded());

    // The next showing starts afresh: closed at once, it earns nothing, and the first callback is not called
    // again.
    std::vector<bool> next;
    ads.ShowRewardBasedVideo([&](bool earned) { next.push_back(earned); });
    ASSERT_TRUE(network->closeFullScreenAd());
    frames(2);
    EXPECT_EQ(next, std::vector<bool>{false});
    EXPECT_EQ(heard.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Reward, AdsRewardTest,
                         ::testing::Values(RewardCase{2.0, false},   // closed before the countdown ended
                                           RewardCase{4.9, false},   //
                                           RewardCase{5.1, true}));  // watched to the end

TEST_F(AdsControllerTest, RewardedVideoThatIsNotLoadedNeverCallsBack) {
    configure("fail=rewarded");
    AdsController& ads = addController();
    frames(2);
    int calls = 0;
    ads.ShowRewardBasedVideo([&](bool) { ++calls; });
    EXPECT_FALSE(ads.rewardedCallback);
    EXPECT_FALSE(network->fullScreenAd());
    // Runs past the 30 second retry, which fails as well. The callback was dropped at the call and
    // is not kept for a later load.
    seconds(31.0);
    EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------- banner size and position

struct HeightCase {
    float screenHeight;
    int bannerHeight;
};

class AdsBannerHeightTest : public AdsFixture, public ::testing::WithParamInterface<HeightCase> {};

// Height depends on screen height alone: up to 400 gives 32, from 401 to 720 gives 50, and above
// that 90. The rows sit on both sides of each limit.
TEST_P(AdsBannerHeightTest, SmartBannerSpansTheTopOfTheScreen) {
    const HeightCase& c = GetParam();
    tw->input().setScreenSize({1024, c.screenHeight});
    AdsController& ads = addController();
    frames(1);  // the start clears the flags
    AdsController::banner_hide = 1;
    frames(1);
    EXPECT_EQ(ads.GetBannerWidth(), 1024);
    EXPECT_EQ(ads.GetBannerHeight(), c.bannerHeight);
    const auto banners = network->banners();
    ASSERT_EQ(banners.size(), 1u);
    const float h = static_cast<float>(c.bannerHeight);
    // The y axis starts at the bottom, so a banner at the top begins at screen height minus its
    // own height: for 720 that is 720 - 50 = 670.
    EXPECT_EQ(banners[0].rect, (Rect{0, c.screenHeight - h, 1024, h}));
}

INSTANTIATE_TEST_SUITE_P(Heights, AdsBannerHeightTest,
                         ::testing::Values(HeightCase{320, 32}, HeightCase{400, 32}, HeightCase{401, 50},
                                           HeightCase{720, 50}, HeightCase{721, 90}, HeightCase{1080, 90}));

TEST_F(AdsControllerTest, ChangingSizeOrPositionRebuildsTheSameSmartBannerAtTheTop) {
    AdsController& ads = addController();
    frames(1);  // the start clears the flags
    AdsController::banner_hide = 1;
    frames(1);
    const auto before = network->banners();
    ASSERT_EQ(before.size(), 1u);

    // Each change replaces the banner within the call, before any frame runs. The start and the
    // two changes make three loads, yet one banner stays alive.
    auto old = ads.bannerView;
    ads.ChangeBannerSize(BannerSize::Leaderboard);
    EXPECT_NE(ads.bannerView, old);
    old = ads.bannerView;
    ads.ChangeBannerPosition(BannerPosition::BottomRight);
    EXPECT_NE(ads.bannerView, old);
    frames(2);
    EXPECT_EQ(network->loadCount(AdFormat::Banner), 3);
    EXPECT_EQ(network->liveAds(AdFormat::Banner), 1);
    const auto after = network->banners();
    ASSERT_EQ(after.size(), 1u);
    // The new size and position are stored in the fields but do not move or resize the banner,
    // which keeps its full-width place at the top.
    EXPECT_EQ(after[0].rect, before[0].rect);
    EXPECT_EQ(ads.bannerSize, BannerSize::Leaderboard);
    EXPECT_EQ(ads.bannerPosition, BannerPosition::BottomRight);
}

}  // namespace
}  // namespace kb::test
