#pragma once
// A headless world with an in-memory store and the simulated ad network, stepped so that every outcome the
// network thread raises is queued before the frame that delivers it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ads/AdsController.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "platform/MemoryPreferenceStore.h"
#include "tests/support/TestWorld.h"

namespace kb::test {

using engine::SimulatedAdNetwork;

class AdsFixture : public ::testing::Test {
protected:
    AdsFixture() {
        AdsController::adcounter = 0;
        AdsController::banner_hide = 0;
        tw->setService<PreferenceStore>(prefs);
        network = tw->service<SimulatedAdNetwork>();
        configure("latency=0");
    }

    void configure(const std::string& adSettings) {
        // Instant outcomes unless the test says otherwise (later items win).
        network->configure(engine::parseAdSettings("latency=0," + adSettings));
    }

    // A controller on an object of its own, before its first frame.
    AdsController& addController(const std::string& name = "Ads", bool testMode = false) {
        GameObject& g = tw->createObject(name);
        AdsController& c = g.addComponent<AdsController>();
        c.testMode = testMode;
        return c;
    }

    // Runs frames, letting the network thread catch up before each.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(network->waitUntilIdle());
            tw.step();
        }
        ASSERT_TRUE(network->waitUntilIdle());
    }
    // Frames for `s` seconds of the clock on the wall: game time holds while a full-screen ad shows.
    void seconds(double s) {
        const double frame = tw->fixedFrameTime();
        frames(static_cast<int>(std::ceil(s / frame - 1e-6)));
    }
    double now() { return tw->time().time(); }

    bool bannerOnScreen() const { return !network->banners().empty(); }
    bool fullScreenOnScreen(AdFormat format) const {
        auto ad = network->fullScreenAd();
        return ad && ad->format == format;
    }

    TestWorld tw;
    std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
    SimulatedAdNetwork* network = nullptr;
};

}  // namespace kb::test
