// A full-screen ad over a level, as a player meets it: every keyboard and controller player can close it, the
// level stands still while it shows, and a press on it never reaches the controls under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/SimulatedAdNetwork.h"
#include "game/LevelTimer.h"
#include "game/PauseMenu.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "tests/game/content/GameContentFixture.h"
#include "vehicle/VehicleCamera.h"

using namespace kb;

namespace {

// Puts an ad from the simulated network over a race in level 1 and compares the state before it
// with the state after it is closed: button clicks, camera view and pause. race() comes before
// showInterstitial(), since the first stops the network from filling requests and the second lets
// it fill again for the test's own ad. The throttle stays held throughout, so a level that kept
// running under the ad would show in the car's position. One test goes through the ways to close
// the ad, the other through the controls under its close button at two screen sizes.
class FullScreenAd : public GameContent {
protected:
    engine::SimulatedAdNetwork& network() { return *world->service<engine::SimulatedAdNetwork>(); }
    VehicleCamera& camera() { return *world->findFirst<VehicleCamera>(); }
    LevelTimer& timer() { return *world->findFirst<LevelTimer>(); }

    // Level 1 racing with the throttle held, the ads controller's own ads out of the way.
    void race() {
        network().configure(engine::parseAdSettings("latency=0,fill=0"));
        loadLevel(kFirstLevel);
        ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 2.0f));
        click("Info_ok");
        ASSERT_TRUE(stepUntil([&] { return timer().racing(); }, 4.0f));
        // W stays down when this returns; the tests release it at their end.
        world->input().pressKey(Key::W);
        world->run(30);
    }
    // An interstitial of our own on screen (served at once), after the frame that put it there.
    void showInterstitial() {
        network().configure(engine::parseAdSettings("latency=0"));
        ad = network().createInterstitial("test/interstitial");
        ad->loadAd(AdRequest::Builder().build());
        // The network answers on its own clock, so the request has to settle, and a frame pass,
        // before show().
        ASSERT_TRUE(network().waitUntilIdle());
        world->step();
        ad->show();
        ASSERT_TRUE(network().fullScreenAd());
        world->step();
    }
    std::vector<Button*> buttons() { return world->findAll<Button>(); }
    // A button still held counts as one more, so a press that reached a control shows even before
    // its release: 3 finished clicks and one held button give 4.
    int clicks() {
        int n = 0;
        for (Button* b : buttons()) n += b->clickCount() + (b->isPressed() ? 1 : 0);
        return n;
    }
    // Held by the fixture so that the ad outlives showInterstitial() and a test can destroy it.
    std::shared_ptr<InterstitialAd> ad;
};

// Plain function pointers capture nothing, so input and position are passed on each call; every
// round of the test runs in a new world with its own Input.
struct Closer {
    const char* name;
    void (*press)(Input&, Vector2 closeButton);
    void (*release)(Input&, Vector2 closeButton);
};

const Closer kClosers[] = {
    {"Escape", [](Input& in, Vector2) { in.pressKey(Key::Escape); },
     [](Input& in, Vector2) { in.releaseKey(Key::Escape); }},
    {"Return", [](Input& in, Vector2) { in.pressKey(Key::Return); },
     [](Input& in, Vector2) { in.releaseKey(Key::Return); }},
    {"Space", [](Input& in, Vector2) { in.pressKey(Key::Space); },
     [](Input& in, Vector2) { in.releaseKey(Key::Space); }},
    {"pad B", [](Input& in, Vector2) { in.pressPadButton(PadButton::B); },
     [](Input& in, Vector2) { in.releasePadButton(PadButton::B); }},
    {"pad A", [](Input& in, Vector2) { in.pressPadButton(PadButton::A); },
     [](Input& in, Vector2) { in.releasePadButton(PadButton::A); }},
    {"pad Start", [](Input& in, Vector2) { in.pressPadButton(PadButton::Start); },
     [](Input& in, Vector2) { in.releasePadButton(PadButton::Start); }},
    {"tap", [](Input& in, Vector2 p) { in.touchBegan(3, p); }, [](Input& in, Vector2 p) { in.touchEnded(3, p); }},
    {"click",
     [](Input& in, Vector2 p) {
         // A mouse press carries no position, unlike a touch, so the pointer has to be on the
         // button first.
         in.movePointer(p);
         in.pressMouse(0);
     },
     [](Input& in, Vector2) { in.releaseMouse(0); }},
};

TEST_F(FullScreenAd, EveryPlayerClosesItAndTheLevelWaitsMeanwhile) {
    for (const Closer& c : kClosers) {
        SCOPED_TRACE(c.name);
        race();
        showInterstitial();
        GameObject& car = *camera().target;
        const Vector3 at = car.transform().position();
        const float elapsed = timer().elapsed();
        const double gameTime = world->time().time();
        const CameraView view = camera().view();
        const int before = clicks();
        // The exact comparisons after these 120 frames allow no movement at all, not even a single
        // physics step with the throttle down.
        world->run(120);
        EXPECT_EQ(car.transform().position(), at) << "the car stands while the ad shows";
        EXPECT_EQ(timer().elapsed(), elapsed) << "and so does the clock";
        EXPECT_EQ(world->time().time(), gameTime);

        // Taken while the ad is up, because fullScreenAd() gives nothing once it has closed.
        const Vector2 close = network().fullScreenAd()->closeButton.center();
        c.press(world->input(), close);
        world->step();
        c.release(world->input(), close);
        world->step();
        EXPECT_FALSE(network().fullScreenAd()) << "closed";
        EXPECT_FALSE(world->findFirst<PauseMenu>()->isPaused()) << "the key went to the ad, not to the game";
        EXPECT_EQ(camera().view(), view);
        EXPECT_EQ(clicks(), before);
        // W was never released, so the car has to move again without a new key press.
        world->run(30);
        EXPECT_GT(timer().elapsed(), elapsed) << "the race goes on";
        EXPECT_NE(car.transform().position(), at);
        world->input().releaseKey(Key::W);
        // A new session for the next closer, so nothing left by this one can hide a failure there.
        open();
    }
}

class FullScreenAdAtSize : public FullScreenAd, public ::testing::WithParamInterface<Vector2> {};

// Each control the close button lies over, pressed where the two overlap, by a click and by a tap.
TEST_P(FullScreenAdAtSize, APressOnTheCloseButtonReachesNothingUnderIt) {
    // Set before the level loads, so the interface and the ad are both laid out for this size.
    world->input().setScreenSize(GetParam());
    race();
    showInterstitial();
    const Rect close = network().fullScreenAd()->closeButton;
    // This first ad only tells where the close button lies; the rectangle was copied, so it stays
    // valid after the ad is gone.
    ad->destroy();
    world->step();
    std::vector<std::string> under;
    for (Button* b : buttons()) {
        if (!b->gameObject().activeInHierarchy()) continue;
        const Rect r = b->gameObject().getComponent<UiRect>()->screenRect();
        // The overlap runs from the larger of the two starts to the smaller of the two ends: a
        // control over x 1150 to 1250 and a close button over 1220 to 1270 share 1220 to 1250,
        // pressed at 1235. Edges that merely touch give x0 == x1 and are skipped.
        const float x0 = std::max(r.x, close.x), x1 = std::min(r.x + r.width, close.x + close.width);
        const float y0 = std::max(r.y, close.y), y1 = std::min(r.y + r.height, close.y + close.height);
        if (x0 >= x1 || y0 >= y1) continue;
        under.push_back(b->gameObject().name());
        const Vector2 p{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
        for (const bool touch : {false, true}) {
            SCOPED_TRACE(b->gameObject().name() + (touch ? " by a tap" : " by a click"));
            // The press of the round before closed its ad, so each round needs one of its own.
            showInterstitial();
            const int before = clicks();
            const CameraView view = camera().view();
            Input& in = world->input();
            // The comma puts the pointer move and the press into one branch of the conditional, in
            // that order.
            touch ? in.touchBegan(2, p) : (in.movePointer(p), in.pressMouse(0));
            world->step();
            touch ? in.touchEnded(2, p) : in.releaseMouse(0);
            world->step();
            EXPECT_FALSE(network().fullScreenAd());
            EXPECT_EQ(clicks(), before);
            EXPECT_EQ(camera().view(), view);
            EXPECT_FALSE(world->findFirst<PauseMenu>()->isPaused());
        }
    }
    // Without an overlapping control the loop would check nothing and still pass.
    EXPECT_FALSE(under.empty()) << "the driving interface reaches the top right corner";
    world->input().releaseKey(Key::W);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullScreenAdAtSize, ::testing::Values(Vector2{1280, 720}, Vector2{1920, 1080}),
                         [](const auto& info) {
                             // Test names take no decimal point, so the floats are cut to whole
                             // numbers first, giving 1280x720.
                             return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.y));
                         });

}  // namespace
