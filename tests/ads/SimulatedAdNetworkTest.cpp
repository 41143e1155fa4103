/*
 * Drives the simulated ad network directly, from its settings text through loads and overlays to a
 * world's frame loop. Outcomes of a load are queued by the network thread and reach subscribers
 * when deliverEvents runs, so the usual shape of a test is load, settle, then look. Showing,
 * hiding and pressing act at once on what banners() and fullScreenAd() report, while the close
 * event of a full-screen ad goes through the same queue as the loads. Watching time moves by
 * advance(), not by the wall clock. Apart from the latency test, the networks run with zero
 * latency to keep the tests quick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/AdNetworkPump.h"
#include "engine/ads/SimulatedAdNetwork.h"

namespace kb::test {
namespace {

using engine::parseAdSettings;
using engine::SimulatedAdNetwork;

AdRequest simulatorRequest() { return AdRequest::Builder().addTestDevice(AdRequest::kTestDeviceSimulator).build(); }

// The zero latency comes first because later items win, so a test's own text can still override
// it. With no text a trailing comma remains, which the parser has to accept as no item.
SimulatedAdNetwork::Settings instant(const std::string& text = "") { return parseAdSettings("latency=0," + text); }

// Lets every outcome arrive, then raises it here.
void settle(SimulatedAdNetwork& net) {
    // The wait has to come first: delivering while the network thread still works could find the
    // queue empty. A failed assertion leaves just this helper, so the calling test carries on
    // without the delivery.
    ASSERT_TRUE(net.waitUntilIdle());
    net.deliverEvents();
}

// ---------------------------------------------------------------- --ads

TEST(AdSettingsText, ParsesEveryItem) {
    // Spaces around items are ignored, and a unit's property is what follows the last dot:
    // "kerbstone/ad.unit.latency" sets latency on the unit "kerbstone/ad.unit".
    const auto s = parseAdSettings(
        " fill=0.8, latency=500ms ,watch=12s,seed=7,fail=banner,fail=interstitial:2,"
        "rewarded.fill=0.25,kerbstone/ad.unit.latency=1.5,rewarded.fail=always");
    EXPECT_DOUBLE_EQ(s.defaults.fillRate, 0.8);
    // Times are held in seconds: "500ms" becomes 0.5, while "12s" and a bare "1.5" are seconds
    // already.
    EXPECT_DOUBLE_EQ(s.defaults.latency, 0.5);
    EXPECT_DOUBLE_EQ(s.rewardedSeconds, 12.0);
    EXPECT_EQ(s.seed, 7u);
    // -1 means every load fails. A fail item without a count gives it, and so does "always"
    // further down.
    EXPECT_EQ(s.units.at("banner").fail, -1);
    EXPECT_EQ(s.units.at("interstitial").fail, 2);
    EXPECT_DOUBLE_EQ(*s.units.at("rewarded").fillRate, 0.25);
    EXPECT_EQ(s.units.at("rewarded").fail, -1);
    EXPECT_DOUBLE_EQ(*s.units.at("kerbstone/ad.unit").latency, 1.5);
    // A unit's entry holds just what was set for it. The fill rate stays unset here instead of
    // taking a copy of the default 0.8.
    EXPECT_FALSE(s.units.at("kerbstone/ad.unit").fillRate);

    const auto empty = parseAdSettings("");
    EXPECT_DOUBLE_EQ(empty.defaults.fillRate, 1.0);
    EXPECT_TRUE(empty.units.empty());
}

TEST(AdSettingsText, RejectsBadItemsNamingThem) {
    struct Bad {
        const char* text;
        const char* mentions;
    };
    // Items are counted from 1, so the bad one in "latency=0.1,fill=abc" is item 2. The "nan" row
    // matters because NaN compares false with both bounds, and a check for values below 0 or above
    // 1 would let it through.
    for (const Bad& b :
         {Bad{"fill", "item 1 \"fill\": expected KEY=VALUE"}, Bad{"fill=1.5", "item 1 \"fill=1.5\": the fill rate"},
          Bad{"latency=0.1,fill=abc", "item 2 \"fill=abc\""}, Bad{"fill=nan", "fill rate"},
          Bad{"latency=-1", "seconds from 0 to 3600"}, Bad{"latency=1e9", "seconds from 0 to 3600"},
          Bad{"watch=soon", "seconds"}, Bad{"fail=banner:x", "failure count"}, Bad{"fail=:3", "expected fail=UNIT"},
          Bad{"banner.colour=red", "unknown property \"colour\""}, Bad{"speed=3", "unknown setting \"speed\""},
          Bad{"seed=-4", "seed"}, Bad{"fill=", "missing value"}}) {
        try {
            parseAdSettings(b.text);
            // Reached when the parser returns normally. It records the failure without stopping,
            // so the remaining rows still run.
            ADD_FAILURE() << b.text << " was accepted";
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("--ads"), std::string::npos) << what;
            EXPECT_NE(what.find(b.mentions), std::string::npos) << what;
        }
    }
}

// ---------------------------------------------------------------- loads

TEST(SimulatedAdNetwork, FillRateDecidesLoadsRepeatablyBySeed) {
    // Builds a new network per call, so the random sequence starts again from the seed, and
    // returns one letter per load: L for loaded, F for failed.
    auto outcomes = [](const std::string& text) {
        SimulatedAdNetwork net(instant(text));
        std::string result;
        std::vector<std::shared_ptr<InterstitialAd>> ads;
        for (int i = 0; i < 200; ++i) {
            auto ad = net.createInterstitial("unit");
            ad->OnAdLoaded.subscribe([&result] { result += 'L'; });
            ad->OnAdFailedToLoad.subscribe([&result](const std::string& why) {
                EXPECT_EQ(why, "No fill");
                result += 'F';
            });
            ad->loadAd(AdRequest::Builder().build());
            ads.push_back(ad);
            // Settling inside the loop finishes each load before the next starts, so letter i
            // belongs to load i and two runs can be compared as strings.
            settle(net);
        }
        return result;
    };
    EXPECT_EQ(outcomes("fill=1"), std::string(200, 'L'));
    EXPECT_EQ(outcomes("fill=0"), std::string(200, 'F'));
    const std::string half = outcomes("fill=0.5,seed=3");
    const auto loaded = std::count(half.begin(), half.end(), 'L');
    // At half fill, 200 loads give 100 on average with a standard deviation of about 7, so these
    // limits lie some four deviations out. The seed is fixed, so the count does not vary between
    // runs.
    EXPECT_GT(loaded, 70);
    EXPECT_LT(loaded, 130);
    EXPECT_EQ(outcomes("fill=0.5,seed=3"), half);
    EXPECT_NE(outcomes("fill=0.5,seed=4"), half);
}

TEST(SimulatedAdNetwork, InjectedFailuresFollowFormatThenUnit) {
    SimulatedAdNetwork net(instant("fail=banner:2,special.fail=0,interstitial.fill=0"));
    // Starts n loads one after another and returns their letters. The ads are held as
    // shared_ptr<void>, which still destroys them by their real type, and keep is declared after
    // result so that they go before the string their callbacks write to.
    auto run = [&](std::function<std::shared_ptr<void>(std::function<void(char)>)> start, int n) {
        std::string result;
        std::vector<std::shared_ptr<void>> keep;
        for (int i = 0; i < n; ++i) {
            keep.push_back(start([&result](char c) { result += c; }));
            settle(net);
        }
        return result;
    };
    auto banner = [&](const std::string& id) {
        // The identifier is captured by value because banner's parameter is gone by the time run
        // calls the returned lambda.
        return [&net, id](std::function<void(char)> note) -> std::shared_ptr<void> {
            auto b = net.createBanner(id, AdSize::SmartBanner(), AdPosition::Top);
            b->OnAdLoaded.subscribe([note] { note('L'); });
            b->OnAdFailedToLoad.subscribe([note](const std::string&) { note('F'); });
            b->loadAd(simulatorRequest());
            return b;
        };
    };
    EXPECT_EQ(run(banner("plain"), 4), "FFLL");  // the first two banner loads fail
    EXPECT_EQ(run(banner("special"), 2), "LL");  // the unit's own entry wins over its format's
    EXPECT_EQ(run(banner(""), 1), "F");          // no identifier, no ad
    auto ad = net.createInterstitial("plain");   // the banner's failures are not the interstitial's
    std::string why;
    ad->OnAdFailedToLoad.subscribe([&why](const std::string& w) { why = w; });
    ad->loadAd(simulatorRequest());
    settle(net);
    // This failure comes from interstitial.fill=0, which leaves the banners above at the default
    // fill of 1.
    EXPECT_EQ(why, "No fill");
}

TEST(SimulatedAdNetwork, OutcomesArriveAfterTheLatencyAndOnlyThroughDelivery) {
    SimulatedAdNetwork net(parseAdSettings("latency=0.2"));
    auto ad = net.createInterstitial("unit");
    int loaded = 0;
    std::thread::id raisedOn;
    ad->OnAdLoaded.subscribe([&] {
        ++loaded;
        raisedOn = std::this_thread::get_id();
    });
    // Taken before the load so that the measured span covers the whole latency. The check below
    // allows 10 ms less than the 200 ms set.
    const auto start = std::chrono::steady_clock::now();
    ad->loadAd(simulatorRequest());
    net.deliverEvents();
    EXPECT_FALSE(ad->isLoaded());
    ASSERT_TRUE(net.waitUntilIdle());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
    EXPECT_EQ(loaded, 0) << "the network thread only queues";
    // The ad's state changes on delivery too, together with its event, so the game never sees an
    // ad turn loaded in the middle of a frame.
    EXPECT_FALSE(ad->isLoaded());
    net.deliverEvents();
    EXPECT_EQ(loaded, 1);
    // Events are raised on the thread that calls deliverEvents, so subscribers need no locking
    // against the network thread.
    EXPECT_EQ(raisedOn, std::this_thread::get_id());
    EXPECT_TRUE(ad->isLoaded());
}

TEST(SimulatedAdNetwork, DestroyedOrSupersededLoadsRaiseNothing) {
    SimulatedAdNetwork net(instant());
    int events = 0;
    auto gone = net.createBanner("unit", AdSize::SmartBanner(), AdPosition::Top);
    gone->OnAdLoaded.subscribe([&] { ++events; });
    gone->loadAd(simulatorRequest());
    // With zero latency the outcome may already be queued when the banner is destroyed, so
    // delivery must drop it as well.
    gone->destroy();
    settle(net);
    EXPECT_EQ(events, 0);
    // The test still holds its pointer here: the count of live ads follows destroy(), not the last
    // reference.
    EXPECT_EQ(net.liveAds(AdFormat::Banner), 0);

    // Two loads in a row: only the later one answers.
    auto ad = net.createInterstitial("unit");
    ad->OnAdLoaded.subscribe([&] { ++events; });
    ad->loadAd(simulatorRequest());
    ad->loadAd(simulatorRequest());
    settle(net);
    EXPECT_EQ(events, 1);

    // A network that goes away first leaves its ads harmless.
    auto orphan = std::make_unique<SimulatedAdNetwork>(instant());
    auto left = orphan->createInterstitial("unit");
    orphan.reset();
    left->loadAd(simulatorRequest());
    left->show();
    left->destroy();
    EXPECT_FALSE(left->isLoaded());
}

TEST(SimulatedAdNetwork, TestAdsForTheSimulatorDeviceOrTestIdentifiers) {
    SimulatedAdNetwork net(instant());
    struct Case {
        std::string id;
        std::vector<std::string> devices;
        bool test;
    };
    // Either condition is enough: the last case names no device but uses the network's own test
    // identifier.
    for (const Case& c : {Case{"unit", {"SIMULATOR"}, true}, Case{"unit", {"PHONE-1"}, false}, Case{"unit", {}, false},
                          Case{net.testAdUnitId(AdFormat::Banner), {}, true}}) {
        auto b = net.createBanner(c.id, AdSize::SmartBanner(), AdPosition::Top);
        AdRequest::Builder builder;
        for (const auto& d : c.devices) builder.addTestDevice(d);
        b->loadAd(builder.build());
        b->show();
        settle(net);
        const auto banners = net.banners();
        ASSERT_EQ(banners.size(), 1u);
        EXPECT_EQ(banners[0].testAd, c.test) << c.id;
        // Without this the next case would find two banners and fail the size check.
        b->destroy();
    }
    EXPECT_NE(net.testAdUnitId(AdFormat::Banner), net.testAdUnitId(AdFormat::Interstitial));
    EXPECT_NE(net.testAdUnitId(AdFormat::Interstitial), net.testAdUnitId(AdFormat::RewardedVideo));
}

// ---------------------------------------------------------------- overlays

TEST(SimulatedAdNetwork, BannersAppearOnceLoadedAndShownWhereTheyWerePlaced) {
    SimulatedAdNetwork net(instant());
    net.setScreenSize({1000, 600});
    auto b = net.createBanner("unit", AdSize::Banner(), AdPosition::BottomRight);
    // The request to show is remembered: the banner appears after the load below without a second
    // call.
    b->show();
    EXPECT_TRUE(net.banners().empty()) << "nothing to show before the load";
    b->loadAd(simulatorRequest());
    settle(net);
    ASSERT_EQ(net.banners().size(), 1u);
    // Screen coordinates start at the bottom left with y upwards. A 320 by 50 banner at the bottom
    // right of a 1000 wide screen starts at x = 1000 - 320 = 680, y = 0.
    EXPECT_EQ(net.banners()[0].rect, (Rect{680, 0, 320, 50}));
    // True means the ad took the press. The second point lies outside the banner and is left to
    // the game.
    EXPECT_TRUE(net.pointerPressed({700, 10}));
    EXPECT_FALSE(net.pointerPressed({10, 300}));
    b->hide();
    EXPECT_TRUE(net.banners().empty());
    EXPECT_FALSE(b->isVisible());
}

TEST(SimulatedAdNetwork, InterstitialCoversTheScreenUntilClosed) {
    SimulatedAdNetwork net(instant());
    net.setScreenSize({800, 480});
    auto ad = net.createInterstitial("unit");
    int closed = 0;
    ad->OnAdClosed.subscribe([&] { ++closed; });
    ad->show();
    EXPECT_FALSE(net.fullScreenAd()) << "not loaded yet";
    ad->loadAd(simulatorRequest());
    settle(net);
    ad->show();
    EXPECT_FALSE(ad->isLoaded()) << "showing uses the ad up";
    const auto overlay = net.fullScreenAd();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->format, AdFormat::Interstitial);
    EXPECT_EQ(overlay->rect, (Rect{0, 0, 800, 480}));
    // The button must end within the right edge and sit in the upper half, since y grows upwards
    // and 240 is half the height.
    EXPECT_TRUE(overlay->closeButton.x + overlay->closeButton.width <= 800 && overlay->closeButton.y > 240);
    EXPECT_EQ(overlay->closeButton.width, 48.0f);
    // On a screen of three pixels per point the button keeps its size under a finger, clear of a notch.
    net.setPixelsPerPoint(3.0f, Rect{0, 0, 800, 480});
    // The button is 48 points wide with a 16 point margin, so its corner lies 64 points in from
    // the right and top: at three pixels per point, x = 800 - 192 = 608 and y = 480 - 192 = 288.
    EXPECT_EQ(net.fullScreenAd()->closeButton, (Rect{800 - 64 * 3, 480 - 64 * 3, 48 * 3, 48 * 3}));
    net.setPixelsPerPoint(3.0f, Rect{0, 0, 800, 480 - 90});
    EXPECT_EQ(net.fullScreenAd()->closeButton.y, 480 - 90 - 64 * 3);
    // The press below uses the button position copied into overlay at one pixel per point, so the
    // scale has to go back first.
    net.setPixelsPerPoint(1.0f, Rect{});

    EXPECT_TRUE(net.pointerPressed({100, 100})) << "a full-screen ad takes every press";
    EXPECT_TRUE(net.fullScreenAd());
    EXPECT_TRUE(net.pointerPressed(overlay->closeButton.center()));
    EXPECT_FALSE(net.fullScreenAd());
    EXPECT_EQ(closed, 0) << "the close arrives through the queue";
    settle(net);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(net.closeFullScreenAd());

    // Destroyed while on screen: it goes away and raises nothing.
    ad->loadAd(simulatorRequest());
    settle(net);
    ad->show();
    ad->destroy();
    EXPECT_FALSE(net.fullScreenAd());
    settle(net);
    EXPECT_EQ(closed, 1);
}

TEST(SimulatedAdNetwork, RewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
    SimulatedAdNetwork net(instant("watch=3"));
    auto video = net.rewardBasedVideo();
    EXPECT_EQ(net.rewardBasedVideo(), video) << "one shared object";
    std::string heard;
    video->OnAdRewarded.subscribe([&](const AdReward&) { heard += 'R'; });
    video->OnAdClosed.subscribe([&] { heard += 'C'; });

    for (const float watched : {1.0f, 3.5f}) {
        video->loadAd(AdRequest::Builder().build(), "unit");
        settle(net);
        video->show();
        // Steps of 0.5 add up exactly in a float: two steps reach 1.0 and leave a countdown of 2,
        // seven reach 3.5, where the countdown stops at 0.
        for (float t = 0; t < watched; t += 0.5f) net.advance(0.5f);
        const auto overlay = net.fullScreenAd();
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->format, AdFormat::RewardedVideo);
        EXPECT_FLOAT_EQ(overlay->countdown, std::max(0.0f, 3.0f - watched));
        EXPECT_EQ(overlay->rewardEarned, watched >= 3.0f);
        ASSERT_TRUE(net.closeFullScreenAd());
        settle(net);
    }
    // The first pass closes early and gives just C. The second gives R before C, so a game can
    // grant the reward before it reacts to the close.
    EXPECT_EQ(heard, "CRC");
}

TEST(SimulatedAdNetwork, FullScreenAdsWaitTheirTurn) {
    SimulatedAdNetwork net(instant());
    auto a = net.createInterstitial("a");
    auto video = net.rewardBasedVideo();
    a->loadAd(simulatorRequest());
    video->loadAd(simulatorRequest(), "v");
    settle(net);
    a->show();
    video->show();
    ASSERT_TRUE(net.fullScreenAd());
    EXPECT_EQ(net.fullScreenAd()->format, AdFormat::Interstitial);
    // Counts the ads waiting behind the one on screen, here the video.
    EXPECT_EQ(net.fullScreenAd()->queued, 1);
    net.closeFullScreenAd();
    // The waiting video takes the screen within the close call itself, with no delivery in
    // between.
    ASSERT_TRUE(net.fullScreenAd());
    EXPECT_EQ(net.fullScreenAd()->format, AdFormat::RewardedVideo);
}

// ---------------------------------------------------------------- in a world

TEST(SimulatedAdNetwork, EveryWorldGetsOnePumpedByTheFrameLoop) {
    World world;
    auto* net = world.service<SimulatedAdNetwork>();
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(world.service<AdSdk>(), static_cast<AdSdk*>(net));
    net->configure(instant());
    world.input().setScreenSize({640, 360});
    auto b = net->createBanner("unit", AdSize::SmartBanner(), AdPosition::Top);
    b->loadAd(simulatorRequest());
    b->show();
    ASSERT_TRUE(net->waitUntilIdle());
    // The step passes the input's screen size to the network and delivers the queued load. Without
    // the wait before it, the load could miss this frame.
    world.step();
    ASSERT_EQ(net->banners().size(), 1u);
    // A smart banner spans the full width and is 32 high on this screen, so at the top it starts
    // at y = 360 - 32 = 328.
    EXPECT_EQ(net->banners()[0].rect, (Rect{0, 328, 640, 32}));

    // Installing another replaces the service; the loop pumps the new one.
    auto other = SimulatedAdNetwork::install(world, instant());
    EXPECT_EQ(world.service<AdSdk>(), static_cast<AdSdk*>(other.get()));
    const auto pumps = std::count_if(world.systems().begin(), world.systems().end(), [](const auto& s) {
        return dynamic_cast<engine::AdNetworkPump*>(s.get()) != nullptr;
    });
    // The world already had a pump before the install, so a count of one shows it was replaced or
    // reused, not joined by a second.
    EXPECT_EQ(pumps, 1);
}

}  // namespace
}  // namespace kb::test
