// Per-frame cost of a level's game-flow components: finish, loader, marker, coin display and the collect
// effect with its coins in flight, on a canvas with a few widgets, stepped headless at 60 frames per second.
#include <benchmark/benchmark.h>

#include <string>

#include "game/CollectingEffectController.h"
#include "platform/MemoryPreferenceStore.h"
#include "tests/support/TestWorld.h"

namespace {

const char* kLevel = R"({"objects": [
  {"id": "canvas", "name": "canvas", "components": [{"type": "Canvas"}]},
  {"id": "hud", "name": "Hide_Ui", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]},
  {"id": "restart", "name": "restart", "parent": "hud", "components": [
     {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-80, -60]}, {"type": "Image"},
     {"type": "Button", "onClick": [{"target": {"ref": "loader", "component": "Load_Levels"}, "method": "Restart"}]}]},
  {"id": "display", "name": "display", "parent": "canvas", "components": [
     {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [100, -50]},
     {"type": "ItemDisplayer", "_itemDisplay": {"ref": "label"}}]},
  {"id": "label", "name": "label", "parent": "display", "components": [{"type": "UiRect"}, {"type": "Text"}]},
  {"id": "pop", "name": "pop", "parent": "canvas", "components": [{"type": "UiRect", "sizeDelta": [0, 0]}]},
  {"id": "bar", "name": "bar", "parent": "canvas", "components": [{"type": "UiRect"}, {"type": "Slider"}]},
  {"id": "ls", "name": "loadingScreen", "active": false},
  {"id": "marker", "name": "marker", "components": [{"type": "level_3"}]},
  {"id": "finish", "name": "finish", "components": [{"type": "finishScript",
     "loadingScreen": {"ref": "ls"}, "loadingBar": {"ref": "bar"}, "Hide_Ui": {"ref": "hud"}}]},
  {"id": "loader", "name": "loader", "components": [{"type": "Load_Levels",
     "loadingScreen": {"ref": "ls"}, "loadingBar": {"ref": "bar"}}]},
  {"id": "fx", "name": "fx", "components": [{"type": "AudioSource"}, {"type": "CollectingEffectController",
     "_playSoundMode": 2, "_expansionMode": 1, "_emissionRate": 0.0, "_itemDisplayer": {"ref": "display"},
     "_popPosition": {"ref": "pop"}, "_itemPrefab": {"template": "templates/coin.json"}}]}
]})";

void levelFrames(benchmark::State& state) {
    const int coins = static_cast<int>(state.range(0));
    kb::test::TempDir dir;
    // Coins that take a long time on the way, so that all of them are in flight while frames are measured.
    dir.write("templates/coin.json", R"({"objects": [{"id": "coin", "name": "Coin", "components": [
        {"type": "UiRect", "sizeDelta": [48, 48]}, {"type": "Image"},
        {"type": "CollectAnimation", "travelTime": 100000}]}]})");
    kb::test::TestWorld w(dir.path());
    w->setService<kb::PreferenceStore>(std::make_shared<kb::MemoryPreferenceStore>());
    w.load(kLevel, 11);
    w.step(2);
    auto& fx = w.component<CollectingEffectController>("fx");
    fx.CollectItem(coins);
    w.step(coins + 30);  // one item per frame, then all of them past their spread
    int flying = 0;
    for (auto& h : fx._itemList) flying += h && h->isRunning();
    if (flying != coins) state.SkipWithError("coins are not all in flight");
    for (auto _ : state) w.step();
    state.counters["coins"] = flying;
}
BENCHMARK(levelFrames)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
