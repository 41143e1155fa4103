// "x2 coins" on the coin panel: offered while a rewarded video is loaded, credited only when the video reports
// its reward earned, once, in one store write at that moment.
#include <gtest/gtest.h>

#include <string>

#include "game/RewardedCoins.h"
#include "tests/ads/AdsFixture.h"

namespace kb::test {
namespace {

const char* kCoinPanel = R"({"objects": [
  {"id": "ads", "name": "Ads", "components": [{"type": "AdsController", "androidRewarededId": "unit/rewarded"}]},
  {"id": "x2", "name": "DoubleCoins", "active": false},
  {"id": "offer", "name": "Offer", "components": [{"type": "RewardedCoins", "button": {"ref": "x2"}, "coins": 500}]}]})";

class RewardedCoinsTest : public AdsFixture {
protected:
    RewardedCoins& offer() { return tw.component<RewardedCoins>("Offer"); }
    bool buttonShown() {
        bool shown = false;
        tw->forEachObject([&](GameObject& g) {
            if (g.name() == "DoubleCoins") shown = g.activeSelf();
        });
        return shown;
    }
    int coins() { return prefs->getInt("Total_Coin"); }
    // The player looks at the video for `watched` seconds, then closes it.
    void watch(double watched) {
        offer().Watch();
        ASSERT_TRUE(fullScreenOnScreen(AdFormat::RewardedVideo));
        seconds(watched);
        ASSERT_TRUE(network->closeFullScreenAd());
        frames(1);  // the close is delivered: the outcome is heard
    }
};

TEST_F(RewardedCoinsTest, OnlyAVideoWatchedToItsEndCreditsAndOnlyOnce) {
    struct Case {
        const char* what;
        double watched;
        int coinsAfter;
        bool offeredAgain;
    };
    for (const Case& c : {Case{"watched to its end", 3.5, 1500, false}, Case{"closed early", 1.0, 1000, true}}) {
        SCOPED_TRACE(c.what);
        configure("watch=3");
        prefs->setInt("Total_Coin", 1000);
        tw.load(kCoinPanel);
        frames(3);  // the controller asks, the video loads, the offer shows
        ASSERT_TRUE(buttonShown()) << "a video is loaded";
        watch(c.watched);
        EXPECT_EQ(coins(), c.coinsAfter) << "in the store the frame the video closed";
        EXPECT_FALSE(fullScreenOnScreen(AdFormat::RewardedVideo));
        frames(3);  // the next video loads
        EXPECT_EQ(buttonShown(), c.offeredAgain);
        offer().Watch();
        if (!c.offeredAgain) {
            EXPECT_FALSE(fullScreenOnScreen(AdFormat::RewardedVideo)) << "one reward per panel";
        }
        frames(1);
        EXPECT_EQ(coins(), c.coinsAfter);
        if (network->fullScreenAd()) network->closeFullScreenAd();
        frames(1);
    }
}

TEST_F(RewardedCoinsTest, NoVideoNoOfferAndASecondPressIsIgnored) {
    configure("watch=2,rewarded.fill=0");
    tw.load(kCoinPanel);
    frames(3);
    EXPECT_FALSE(buttonShown());
    offer().Watch();
    EXPECT_FALSE(network->fullScreenAd());

    // the network fills again: the retry (30 s later) brings a video, and the offer with it
    configure("watch=2");
    seconds(31);
    ASSERT_TRUE(buttonShown());
    offer().Watch();
    offer().Watch();  // a second press while the video shows
    seconds(2.5);
    ASSERT_TRUE(network->closeFullScreenAd());
    frames(2);
    EXPECT_EQ(coins(), 500);
    EXPECT_FALSE(network->fullScreenAd());
}

}  // namespace
}  // namespace kb::test
