/*
 * Plays coin bursts in a small JSON scene and follows them from the first emitted item to the
 * credit in the store and the label that shows it. A test loads the scene, starts a burst on the
 * controller, advances the world clock and then looks at the pool, the flying items, the sound
 * count or the balance. An item that arrives adds 50 to Total_Coin, so three arrivals on an empty
 * store make 150. The store belongs to the fixture and outlives a load, while the pool and the
 * play count start afresh with the scene.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>

#include "game/CollectingEffectController.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "tests/game/GameFixture.h"

using namespace kb;

namespace {

// A canvas with the coin display at the top-left and the pop point in the middle; items every 0.2 s.
std::string coinScene(int soundMode = 0, int expansionMode = 0) {
    // The two modes are spliced in as bare JSON numbers. The text has to end in a newline, a
    // bracket and a brace, because the pickup test inserts more objects just before these three
    // characters.
    return R"({"objects": [
  {"id": "canvas", "name": "canvas", "components": [{"type": "Canvas"}]},
  {"id": "display", "name": "display", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [100, -50]},
     {"type": "ItemDisplayer", "_itemDisplay": {"ref": "label"}}]},
  {"id": "label", "name": "label", "parent": "display", "components": [{"type": "UiRect"}, {"type": "Text"}]},
  {"id": "pop", "name": "pop", "parent": "canvas", "components": [{"type": "UiRect", "sizeDelta": [0, 0]}]},
  {"id": "fx", "name": "fx", "components": [{"type": "AudioSource"}, {"type": "CollectingEffectController",
     "_playSoundMode": )" +
           std::to_string(soundMode) + R"(, "_expansionMode": )" + std::to_string(expansionMode) + R"(,
     "_emissionRate": 0.2, "_itemDisplayer": {"ref": "display"}, "_popPosition": {"ref": "pop"},
     "_itemPrefab": {"template": "templates/coin.json"}}]}
]})";
}

class CoinEffect : public test::GameFixture {
protected:
    // The fixture's SetUp calls this before it creates the world, so the template is on disk by
    // the time the controller's scene refers to it.
    void writeFiles() override {
        dir.write("templates/coin.json", R"({"objects": [{"id": "coin", "name": "Coin", "components": [
            {"type": "UiRect", "sizeDelta": [48, 48]}, {"type": "Image"}, {"type": "CollectAnimation"}]}]})");
    }
    // Looked up anew on each call, so after a second load it gives the controller of the current
    // scene.
    CollectingEffectController& fx() { return tw().component<CollectingEffectController>("fx"); }
    size_t pool() { return fx()._itemList.size(); }
    int running() {
        int n = 0;
        // An empty handle is tested before it is dereferenced; it counts as not running, like an
        // idle entry.
        for (auto& h : fx()._itemList) n += h && h->isRunning();
        return n;
    }
    int balance() { return store->getInt("Total_Coin"); }
    int plays() { return tw().component<AudioSource>("fx").playCount(); }
};

}  // namespace

TEST_F(CoinEffect, BurstEmitsOneItemPerIntervalAndCreditsEachArrival) {
    load(coinScene(), 9);
    fx().CollectItem(3);
    EXPECT_EQ(pool(), 1u);  // the first item at once
    tw().advance(0.17);
    EXPECT_EQ(pool(), 1u);
    tw().advance(0.02);
    EXPECT_EQ(pool(), 2u);
    tw().advance(0.2);
    EXPECT_EQ(pool(), 3u);
    EXPECT_EQ(balance(), 0);
    int lastBalance = 0, rises = 0;
    // Looking after every frame makes each credit visible by itself: a rise of 100 would mean two
    // arrivals were merged into one frame or credited twice.
    for (int i = 0; i < 120; ++i) {
        tw().step();
        if (balance() != lastBalance) {
            EXPECT_EQ(balance() - lastBalance, 50);
            lastBalance = balance();
            ++rises;
        }
    }
    EXPECT_EQ(rises, 3);
    EXPECT_EQ(balance(), 150);
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(tw().component<Text>("label").text, "150");
}

TEST_F(CoinEffect, PoolReusesIdleEntriesAndGrowsForFlyingOnes) {
    load(coinScene(), 9);
    fx().CollectItem(3);
    tw().advance(2.0);
    // A copy of the handles, to compare with after the second burst; the pool size alone would not
    // show that the entries are the same ones.
    const std::vector<Handle<CollectAnimation>> first = fx()._itemList;
    fx().CollectItem(3);  // all idle: the same three
    tw().advance(0.5);
    EXPECT_EQ(pool(), 3u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), fx()._itemList.begin()));
    fx().CollectItem(3);  // all three still flying: three new ones
    tw().advance(0.5);
    EXPECT_EQ(pool(), 6u);
    tw().advance(2.0);
    // Nine arrivals so far: three bursts of 3 at 50 each.
    EXPECT_EQ(balance(), 450);

    // With six idle entries, the two bursts below start in the same frame and compete for entry 0.
    // Only one entry is added, so the pool goes from 6 to 7.
    fx().CollectItem(1);  // entry 0 flies...
    fx().CollectItem(2);  // ...so item 0 of this burst is new, item 1 takes entry 1
    EXPECT_EQ(pool(), 7u);
    tw().advance(0.21);
    EXPECT_EQ(pool(), 7u);
    EXPECT_TRUE(fx()._itemList[1]->isRunning());
    tw().advance(2.0);
    EXPECT_EQ(balance(), 600);
}

TEST_F(CoinEffect, SoundPlaysAtTheMomentItsModeNames) {
    // The counts are plays of the source after all three starts and after all three arrivals: mode
    // 0 is silent, mode 1 plays at a start, mode 2 at an arrival.
    struct Case {
        int mode;
        int afterStarts, afterArrivals;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 3, 3}, Case{2, 0, 3}}) {
        load(coinScene(c.mode), 9);
        fx().CollectItem(3);
        // The third item starts at about 0.4 s and a flight takes at least 0.6 s, so 0.45 s falls
        // between the last start and the first arrival.
        tw().advance(0.45);  // all three started, none arrived
        EXPECT_EQ(running(), 3);
        EXPECT_EQ(plays(), c.afterStarts) << "mode " << c.mode;
        tw().advance(2.0);
        EXPECT_EQ(running(), 0);
        EXPECT_EQ(plays(), c.afterArrivals) << "mode " << c.mode;
    }
}

TEST_F(CoinEffect, FlightEndsOnTheDisplayAndHidesTheItem) {
    for (int mode : {0, 1}) {
        load(coinScene(0, mode), 9);
        fx().CollectItem(1);
        // The reference stays usable after the arrival because the item is only hidden and kept in
        // the pool, not destroyed.
        CollectAnimation& item = *fx()._itemList[0];
        const Vector3 pop = tw().object("pop").transform().position();
        EXPECT_EQ(item.transform().position(), pop);
        EXPECT_EQ(item.transform().parent(), &tw().object("pop").transform());
        EXPECT_TRUE(item.gameObject().getComponent<Image>()->enabled());
        tw().advance(0.15);  // spreading out
        const Vector3 spread = item.transform().position() - pop;
        EXPECT_GT(spread.magnitude(), 20.0f) << "mode " << mode;
        // Only mode 0 is held to an upward spread; for mode 1 the distance alone is checked.
        if (mode == 0) {
            EXPECT_GT(spread.y, 0.0f);
        }
        tw().advance(2.0);
        EXPECT_FALSE(item.isRunning());
        EXPECT_EQ(item.arrivals(), 1);
        EXPECT_GE(item.elapsed(), 0.6f);
        EXPECT_LE(item.elapsed(), 1.0f);
        EXPECT_EQ(item.transform().position(), tw().object("display").transform().position());
        EXPECT_FALSE(item.gameObject().getComponent<Image>()->enabled());
        EXPECT_TRUE(item.gameObject().activeSelf());  // stays for reuse
    }
}

TEST_F(CoinEffect, CreditsReReadTheStoreSoOtherWritesAreKept) {
    load(coinScene(), 9);
    fx().CollectItem(2);
    // Both items are in the air by now (starts at 0 and 0.2 s) and neither has arrived, so the
    // write below falls between the start and the credits. Credits from a balance remembered at
    // the start would end at 100, not 1100.
    tw().advance(0.3);
    store->setInt("Total_Coin", 1000);  // a purchase or another credit meanwhile
    tw().advance(2.0);
    EXPECT_EQ(balance(), 1100);
}

// Credits stop at the store's integer bound instead of wrapping to a negative balance; a negative (damaged)
// balance reads as none.
TEST_F(CoinEffect, CreditsStopAtTheTopOfTheStoresIntegers) {
    constexpr int top = std::numeric_limits<int>::max();
    load(coinScene(), 9);
    auto& display = tw().component<ItemDisplayer>("display");
    // Each row is balance before, credit, balance after. The lowest int is written as a
    // subtraction because 2147483648 does not fit an int literal.
    for (const auto& [before, credit, after] :
         {std::tuple{top - 30, 50, top}, {top, 50, top}, {top - 50, 50, top}, {-2147483647 - 1, 50, 50}}) {
        store->setInt("Total_Coin", before);
        display.AddItem(credit);
        EXPECT_EQ(balance(), after) << before << " + " << credit;
        EXPECT_EQ(tw().component<Text>("label").text, std::to_string(after));
    }
    // A burst's arrivals at the top: 2 coins of 50 each.
    store->setInt("Total_Coin", top - 60);
    // The first arrival gives top - 10, and the second has room for only 10 of its 50.
    fx().CollectItem(2);
    tw().advance(3.0);
    EXPECT_EQ(balance(), top);
}

TEST_F(CoinEffect, DisplayShowsTheStoredBalance) {
    store->setInt("total_coin", 500);  // another key: letter case counts
    load(coinScene(), 9);
    EXPECT_EQ(tw().component<Text>("label").text, "0");
    store->setInt("Total_Coin", 777);
    // No credit is made here: one frame is enough for the display to pick up a balance written by
    // someone else.
    tw().step();
    EXPECT_EQ(tw().component<Text>("label").text, "777");
    EXPECT_EQ(tw().component<ItemDisplayer>("display")._itemQuantity, 777);
}

TEST_F(CoinEffect, DelayedBurstUsesTheControllersQuantity) {
    load(coinScene(), 9);
    // The scene does not set the quantity, so 10 is the component's default. It is changed before
    // the call, and four items at 50 give the 200 below.
    EXPECT_EQ(fx()._callQuantity, 10);
    fx()._callQuantity = 4;
    fx().Call_collectItem();
    // The two advances bracket a delay of about one second: nothing at 0.95 s, the first item by
    // 1.05 s.
    tw().advance(0.95);
    EXPECT_EQ(pool(), 0u);
    tw().advance(0.1);
    EXPECT_EQ(pool(), 1u);
    tw().advance(3.0);
    EXPECT_EQ(pool(), 4u);
    EXPECT_EQ(balance(), 200);
}

TEST_F(CoinEffect, EmptyOrNegativeBurstDoesNothing) {
    load(coinScene(), 9);
    fx().CollectItem(0);
    fx().CollectItem(-3);
    tw().advance(1.0);
    EXPECT_EQ(pool(), 0u);
    // No routine may be left waiting for a burst that has no items.
    EXPECT_EQ(world().routineCount(), 0u);
}

TEST_F(CoinEffect, PickupReleasesItsItemsWhereTheCameraSeesIt) {
    load(coinScene().insert(coinScene().size() - 3, R"(,
  {"id": "cam", "name": "cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"id": "pickup", "name": "pickup", "position": [0, 0, 10], "components": [{"type": "CollectableItem", "_quantity": 2}]})"),
         9);
    tw().component<CollectableItem>("pickup").onTriggerEntered2D(TriggerContact2D{});  // any 2D body
    // The pickup lies straight ahead of the camera, so the pop point moves to the middle of the
    // screen, with the distance of 10 as its z.
    const Vector3 p = tw().object("pop").transform().position();
    EXPECT_NEAR(p.x, 640.0f, 1e-3f);
    EXPECT_NEAR(p.y, 360.0f, 1e-3f);
    EXPECT_NEAR(p.z, 10.0f, 1e-3f);
    tw().advance(2.0);
    // Looking up an object that no longer exists throws, which shows that the pickup was removed
    // after releasing its two items.
    EXPECT_THROW(tw().object("pickup"), std::runtime_error);
    EXPECT_EQ(pool(), 2u);
    EXPECT_EQ(balance(), 100);
}

TEST_F(CoinEffect, MissingTemplateEndsTheBurstWithAnError) {
    load(coinScene(), 9);
    fx()._itemPrefab.reset();
    log::Capture capture;
    fx().CollectItem(3);
    tw().advance(1.0);
    EXPECT_EQ(pool(), 0u);
    // One error, not three: the burst stops at its first item instead of trying the others.
    EXPECT_EQ(capture.errorCount(), 1);
}
