#pragma once
// The loading view that every component which changes scene carries (`loadingScreen`, `loadingBar`, `async`),
// and the two-stage load: wait, show the view, wait again, load a target while the bar follows.
#include <functional>
#include <memory>

#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/SceneLoad.h"
#include "platform/ui/Slider.h"

struct LoadingView {
    // Seconds the second stage waits before it starts the load.
    static constexpr float kNextSceneWait = 0.6f;
    static constexpr float kReloadWait = 1.0f;
    // The build indices the game relies on: the home scene, the scene after either garage and after the last level,
    // and the last level.
    static constexpr int kHomeScene = 0;
    static constexpr int kLevelChoiceScene = 1;
    static constexpr int kLastLevelScene = 20;

    static void show(const kb::Handle<kb::GameObject>& loadingScreen);
    // The per-frame progress update: a load in flight moves the bar; a finished one leaves it where it was; a failed
    // one (the old scene kept) hides the loading view.
    static void updateBar(const std::shared_ptr<kb::SceneLoad>& async, const kb::Handle<kb::GameObject>& loadingScreen,
                          const kb::Handle<kb::Slider>& loadingBar);
    // Stage one: waits `waitTime`, shows the view, then starts `stageTwo` as a new routine of `owner`.
    static kb::Routine stageOne(kb::Component& owner, const kb::Handle<kb::GameObject>& loadingScreen, float waitTime,
                                std::function<kb::Routine()> stageTwo);
    // Stage two: waits `wait`, computes the target from the active scene's build index, starts its load (kept in
    // `async`) and polls it once per frame until it is done.
    static kb::Routine stageTwo(kb::Component& owner, std::shared_ptr<kb::SceneLoad>& async, float wait,
                                std::function<int(int activeBuildIndex)> target);
};
