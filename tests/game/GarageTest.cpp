/*
 * Drives the car and bike garages through browsing, buying and proceeding, and checks what the
 * player sees against what the store keeps. A garage reads the stored choice when its scene loads,
 * so a test writes the store first, loads, and then calls the same methods as the buttons.
 * Browsing changes only the displayed vehicle; buying or proceeding writes it to the store.
 * Proceeding also shows the loading screen and starts loading build index 1, which arrives some
 * frames later.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/Car_Select.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "tests/game/GameFixture.h"

using namespace kb;

namespace {

// Ten cars priced 100 * index (car 0 is free), on a stand at (0, 0, 5); the garage object orbits it.
std::string garageScene() {
    std::string objects, prefabs;
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        // Every object ends in a comma because the fixed objects follow in the same array. The
        // prices below are the whole of their array, so there the comma goes before each entry but
        // the first.
        objects += R"({"id": "car)" + n + R"(", "name": "car)" + n + R"(", "active": false},)";
        prefabs += std::string(i ? ", " : "") + R"({"vehicle": {"ref": "car)" + n + R"("}, "price": )" +
                   std::to_string(100 * i) + "}";
    }
    return R"({"objects": [)" + objects + R"(
  {"id": "cam", "name": "cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
  {"id": "stand", "name": "stand", "position": [0, 0, 5]},
  {"id": "ls", "name": "loadingScreen", "active": false},
  {"id": "bar", "name": "bar", "components": [{"type": "Slider"}]},
  {"id": "coins", "name": "coins", "components": [{"type": "Text"}]},
  {"id": "cost", "name": "cost", "components": [{"type": "Text"}]},
  {"id": "buy", "name": "Buy_Panel"},
  {"id": "next", "name": "Next_btn"},
  {"id": "garage", "name": "garage", "position": [0, 2, -5], "components": [{"type": "Car_Select",
     "Total_Coin": {"ref": "coins"}, "loadingScreen": {"ref": "ls"}, "loadingBar": {"ref": "bar"},
     "Buy_Panel": {"ref": "buy"}, "Next_btn": {"ref": "next"}, "vehicleRoot": {"ref": "stand"},
     "vehicle_cost": {"ref": "cost"}, "Car_prefabs": [)" +
           prefabs + R"(]}]}
]})";
}

// Bikes are listed as plain references without a price, and the scene has no buy panel, texts or
// camera.
std::string bikeScene() {
    return R"({"objects": [
  {"id": "b0", "name": "bike0", "active": false}, {"id": "b1", "name": "bike1", "active": false},
  {"id": "b2", "name": "bike2", "active": false},
  {"id": "ls", "name": "loadingScreen", "active": false},
  {"id": "garage", "name": "garage", "components": [{"type": "Bike_Select", "loadingScreen": {"ref": "ls"},
     "Bike_prefabs": [{"ref": "b0"}, {"ref": "b1"}, {"ref": "b2"}]}]}
]})";
}

class Garage : public test::GameFixture {
protected:
    Car_Select& garage() { return tw().component<Car_Select>("garage"); }
    std::string text(const char* name) { return tw().component<Text>(name).text; }
    // Returns every visible car, so comparing with a list of one also catches a previous car that
    // was not hidden.
    std::vector<int> shownCars() {
        std::vector<int> out;
        for (int i = 0; i < 10; ++i)
            if (shown("car" + std::to_string(i))) out.push_back(i);
        return out;
    }
    float fov() { return tw().component<Camera>("cam").fieldOfView; }
};

}  // namespace

TEST_F(Garage, FreshStoreShowsCarZeroWithNoBalance) {
    load(garageScene(), 0);
    EXPECT_EQ(text("coins"), "0");
    EXPECT_EQ(shownCars(), std::vector<int>{0});
    EXPECT_FALSE(shown("Buy_Panel"));
    EXPECT_EQ(garage().car_index, 0);
}

TEST_F(Garage, StartsOnTheStoredCarOrOnCarZeroWhenItIsOutOfTheList) {
    // Pairs of stored and displayed index. With ten cars 9 is the last valid one; 10 and -2 lie
    // just past the end and below zero, and both fall back to car 0.
    const std::pair<int, int> cases[] = {{4, 4}, {9, 9}, {10, 0}, {-2, 0}};
    for (const auto& [stored, displayed] : cases) {
        store->setInt("Current_Car", stored);
        log::Capture capture;
        load(garageScene(), 0);
        EXPECT_EQ(shownCars(), std::vector<int>{displayed}) << stored;
        EXPECT_EQ(garage().car_index, displayed);
        // A fallback is reported with a single line, a valid index with none.
        EXPECT_EQ(capture.lines().size(), stored == displayed ? 0u : 1u) << stored;
    }
}

TEST_F(Garage, BrowsingWrapsAndShowsTheRightPanel) {
    store->setInt("Current_Car", 9);
    store->setInt("PrchasedVehicle9", 1);
    store->setInt("PrchasedVehicle2", 2);  // only 1 counts as owned
    load(garageScene(), 0);
    log::Capture capture;
    garage().Next_Vehicle();
    // Going forward from car 9 logs the raw index 10 first and then the wrapped 0. Going back,
    // further down, logs nothing.
    EXPECT_EQ(capture.texts(), (std::vector<std::string>{"Index Number next10", "Index Number next0"}));
    EXPECT_EQ(garage().car_index, 0);
    EXPECT_EQ(shownCars(), std::vector<int>{0});
    // Car 0 has no purchase key in this store, yet no buy panel appears, because it is free.
    EXPECT_FALSE(shown("Buy_Panel"));
    EXPECT_TRUE(shown("Next_btn"));

    capture.clear();
    garage().Pre_Vehicle();  // back from car 0: the last car, owned
    EXPECT_TRUE(capture.texts().empty());
    EXPECT_EQ(garage().car_index, 9);
    EXPECT_EQ(shownCars(), std::vector<int>{9});
    EXPECT_FALSE(shown("Buy_Panel"));

    // From car 9 the three steps go to 0, 1 and 2.
    garage().Next_Vehicle();
    garage().Next_Vehicle();
    garage().Next_Vehicle();  // car 2, key holding 2
    EXPECT_EQ(shownCars(), std::vector<int>{2});
    EXPECT_TRUE(shown("Buy_Panel"));
    EXPECT_FALSE(shown("Next_btn"));
    EXPECT_EQ(text("cost"), "200");
}

TEST_F(Garage, BuyingNeedsMoreCoinsThanThePrice) {
    struct Case {
        int balance;
        bool bought;
        int balanceAfter;
    };
    // The price is 500 and the balance must exceed it: exactly 500 buys nothing, 501 buys and
    // leaves 1.
    const Case cases[] = {{500, false, 500}, {501, true, 1}, {0, false, 0}};
    for (const Case& c : cases) {
        // A new store for each case, so that the purchase key and balance of the case before do
        // not carry over. It is handed to the world before the load, since the garage reads the
        // stored car while loading.
        store = std::make_shared<MemoryPreferenceStore>();
        world().setService<PreferenceStore>(store);
        store->setInt("Total_Coin", c.balance);
        store->setInt("Current_Car", 4);
        load(garageScene(), 0);
        garage().Next_Vehicle();  // car 5, price 500
        garage().Buy_Vehicle();
        EXPECT_EQ(store->getInt("Total_Coin"), c.balanceAfter) << c.balance;
        EXPECT_EQ(store->getInt("PrchasedVehicle5"), c.bought ? 1 : 0) << c.balance;
        // Browsing to car 5 does not store it. Only the purchase moves the stored choice from 4 to
        // 5.
        EXPECT_EQ(store->getInt("Current_Car"), c.bought ? 5 : 4) << c.balance;
        EXPECT_EQ(shown("Buy_Panel"), !c.bought) << c.balance;
        EXPECT_EQ(shown("Next_btn"), c.bought) << c.balance;
        tw().step();  // the balance text follows on the next frame
        EXPECT_EQ(text("coins"), std::to_string(c.balanceAfter));
    }
}

// At the store's integer bounds a purchase never creates coins: a balance at the top buys and goes down, and a
// car priced below zero (a scene setting) is not bought, where paying it would raise the balance or wrap it.
TEST_F(Garage, APurchaseNeverCreatesCoins) {
    constexpr int top = std::numeric_limits<int>::max();
    struct Case {
        int balance, price;
        bool bought;
        int balanceAfter;
    };
    // Paying a price of -1 from the top would give one more than an int can hold, and paying the
    // lowest int from 1000 would overflow as well. Both are refused with the balance unchanged.
    const Case cases[] = {{top, 500, true, top - 500}, {top, -1, false, top}, {1000, -2147483647 - 1, false, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " - " + std::to_string(c.price));
        store = std::make_shared<MemoryPreferenceStore>();
        world().setService<PreferenceStore>(store);
        store->setInt("Total_Coin", c.balance);
        store->setInt("Current_Car", 5);
        load(garageScene(), 0);
        // The price is set on the loaded component, as the scene text always uses 100 times the
        // index. The capture starts after the load so that it holds only what the purchase logs.
        garage().Car_prefabs[5].price = c.price;
        log::Capture capture;
        garage().Buy_Vehicle();
        EXPECT_EQ(store->getInt("Total_Coin"), c.balanceAfter);
        EXPECT_EQ(store->getInt("PrchasedVehicle5"), c.bought ? 1 : 0);
        EXPECT_EQ(capture.lines().size(), c.bought ? 0u : 1u);
        if (!c.bought) {
            EXPECT_NE(capture.texts().front().find("negative price"), std::string::npos);
        }
    }
}

TEST_F(Garage, ProceedingStoresTheDisplayedCarAndLoadsTheLevelChoice) {
    load(garageScene(), 0);
    garage().Pre_Vehicle();  // the last car
    garage().Select_Car();
    EXPECT_EQ(store->getInt("Current_Car"), 9);
    // Proceeding with car 9 leaves the key of car 0 unwritten; it is written only when car 0
    // itself is chosen, as below.
    EXPECT_EQ(store->getInt("PrchasedVehicle0"), 0);
    // Checked before the wait, because the loading screen goes away with this scene.
    EXPECT_TRUE(shown("loadingScreen"));
    EXPECT_EQ(runUntilSceneChanges(), 1);

    load(garageScene(), 0);  // fresh store apart from the car: proceed with car 0
    // The store still names car 9 from the first half, so one step forward wraps to car 0.
    garage().Next_Vehicle();
    garage().Select_Car();
    EXPECT_EQ(store->getInt("Current_Car"), 0);
    EXPECT_EQ(store->getInt("PrchasedVehicle0"), 1);
}

TEST_F(Garage, OrbitAndZoomFollowTheTouch) {
    load(garageScene(), 0);
    Car_Select& g = garage();
    Camera& cam = tw().component<Camera>("cam");
    // Idle: the orbit eases towards 0.1 degree per frame and the view back to 60 degrees.
    tw().advance(5.0);
    EXPECT_NEAR(g.x, 0.1f, 1e-3f);
    const Vector3 stand{0, 0, 5};
    const Vector3 before = tw().object("garage").transform().position();
    tw().step();
    const Vector3 after = tw().object("garage").transform().position();
    // An equal distance from the stand and an equal height together mean a turn about the vertical
    // line through the stand.
    EXPECT_NEAR(Vector3::distance(after, stand), Vector3::distance(before, stand), 1e-4f);  // circles the stand
    EXPECT_NEAR(after.y, before.y, 1e-5f);
    EXPECT_GT(Vector3::distance(after, before), 0.0f);

    // A drag speeds the orbit up (at most 10 degrees per frame) and zooms in.
    world().input().touchBegan(0, {600, 300});
    tw().step();
    for (int i = 0; i < 120; ++i) {
        // The finger moves 5 units a frame, from 600 to 1200 over the 120 frames, long enough for
        // the speed to settle at its limit.
        world().input().touchMoved(0, {600.0f + 5.0f * static_cast<float>(i + 1), 300});
        tw().step();
    }
    EXPECT_NEAR(g.x, 10.0f, 0.05f);
    EXPECT_LT(fov(), 60.0f);
    EXPECT_GE(fov(), 50.0f);
    // Held still: speed and zoom stay.
    const float x = g.x, f = fov();
    // Ten frames without a move while the finger is still down: the easing back to idle must not
    // start until the touch ends.
    tw().step(10);
    EXPECT_FLOAT_EQ(g.x, x);
    EXPECT_FLOAT_EQ(fov(), f);
    // Two fingers count as no touch: back towards idle.
    world().input().touchBegan(1, {100, 100});
    tw().step();
    EXPECT_LT(g.x, x);
    EXPECT_GT(cam.fieldOfView, f);
}

TEST_F(Garage, BikeGarageBrowsesAndStoresTheBike) {
    store->setInt("Current_Bike", 2);
    load(bikeScene(), 2);
    Bike_Select& b = tw().component<Bike_Select>("garage");
    EXPECT_TRUE(shown("bike2"));
    // Bike 2 is the last of three, so this wraps to 0; the two steps back then go to 2 and 1.
    b.Next_Vehicle();
    EXPECT_EQ(b.bike_index, 0);
    EXPECT_TRUE(shown("bike0"));
    EXPECT_FALSE(shown("bike2"));
    b.Pre_Vehicle();
    b.Pre_Vehicle();
    EXPECT_EQ(b.bike_index, 1);
    b.Select_Bike();
    EXPECT_EQ(store->getInt("Current_Bike"), 1);
    EXPECT_TRUE(shown("loadingScreen"));
    EXPECT_EQ(runUntilSceneChanges(), 1);

    store->setInt("Current_Bike", 3);  // outside the list of three
    log::Capture capture;
    load(bikeScene(), 2);
    EXPECT_TRUE(shown("bike0"));
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(Garage, ASingleCarStaysShownWhenBrowsed) {
    // Every reference except the car is left unset, so browsing also has to work without panels,
    // texts or a camera.
    load(R"({"objects": [{"id": "c", "name": "car0", "active": false},
        {"id": "garage", "name": "garage", "components": [{"type": "Car_Select",
          "Car_prefabs": [{"vehicle": {"ref": "c"}, "price": 0}]}]}]})",
         0);
    // With one car both directions wrap onto the car already shown. Hiding the old car after
    // showing the new one would leave the stand empty.
    garage().Next_Vehicle();
    garage().Pre_Vehicle();
    EXPECT_TRUE(shown("car0"));
    EXPECT_EQ(garage().car_index, 0);
}
