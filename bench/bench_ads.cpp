// Per-frame cost of the ads controller: its frame step alone in each state the flags put it in, and a whole
// headless frame with and without a controller (the network's pump runs in both).
#include <benchmark/benchmark.h>

#include <memory>

#include "ads/AdsController.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "platform/Log.h"
#include "platform/MemoryPreferenceStore.h"
#include "tests/support/TestWorld.h"

namespace {

using kb::engine::SimulatedAdNetwork;

struct AdsBench {
    explicit AdsBench(bool withController) {
        kb::log::setConsoleEnabled(false);
        AdsController::adcounter = 0;
        AdsController::banner_hide = 0;
        tw->setService<kb::PreferenceStore>(std::make_shared<kb::MemoryPreferenceStore>());
        network = tw->service<SimulatedAdNetwork>();
        network->configure(kb::engine::parseAdSettings("latency=0"));
        if (withController) controller = &tw->createObject("Ads").addComponent<AdsController>();
        for (int i = 0; i < 3; ++i) {
            network->waitUntilIdle();
            tw.step();
        }
    }
    kb::test::TestWorld tw;
    SimulatedAdNetwork* network = nullptr;
    AdsController* controller = nullptr;
};

enum State { BannerShown, BannerHidden, AdsOff };

void BM_AdsControllerFrameStep(benchmark::State& state) {
    AdsBench b(true);
    switch (static_cast<State>(state.range(0))) {
        case BannerShown: AdsController::banner_hide = 1; break;
        case BannerHidden: AdsController::banner_hide = 0; break;
        case AdsOff:  // nothing exists to show or hide
            b.controller->DisableAds();
            AdsController::adcounter = 1;
            AdsController::banner_hide = 1;
            break;
    }
    for (auto _ : state) {
        b.controller->onFrame();
        benchmark::ClobberMemory();
    }
    const char* labels[] = {"banner shown", "banner hidden", "ads off"};
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_AdsControllerFrameStep)->Arg(BannerShown)->Arg(BannerHidden)->Arg(AdsOff);

// A due interstitial that has not loaded: the check the step makes every frame until one arrives.
void BM_AdsControllerFrameStepWaitingForInterstitial(benchmark::State& state) {
    AdsBench b(false);
    b.network->configure(kb::engine::parseAdSettings("latency=0,fail=interstitial"));
    b.controller = &b.tw->createObject("Ads").addComponent<AdsController>();
    for (int i = 0; i < 3; ++i) {
        b.network->waitUntilIdle();
        b.tw.step();
    }
    AdsController::adcounter = 1;
    AdsController::banner_hide = 1;
    for (auto _ : state) {
        b.controller->onFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AdsControllerFrameStepWaitingForInterstitial);

void BM_HeadlessFrame(benchmark::State& state) {
    AdsBench b(state.range(0) != 0);
    AdsController::banner_hide = 1;
    for (auto _ : state) b.tw.step();
    state.SetLabel(state.range(0) ? "with controller" : "without controller");
}
BENCHMARK(BM_HeadlessFrame)->Arg(0)->Arg(1);

}  // namespace
