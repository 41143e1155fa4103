#include "game/LoadingView.h"

#include "platform/World.h"

void LoadingView::show(const kb::Handle<kb::GameObject>& loadingScreen) {
    if (kb::GameObject* g = loadingScreen.get()) g->setActive(true);
}

void LoadingView::updateBar(const std::shared_ptr<kb::SceneLoad>& async,
                            const kb::Handle<kb::GameObject>& loadingScreen, const kb::Handle<kb::Slider>& loadingBar) {
    if (async && async->failed()) {
        // The old scene stays (a level's files that could not be downloaded, a broken file): the player sees it.
        if (kb::GameObject* g = loadingScreen.get()) g->setActive(false);
        return;
    }
    if (!async || async->isDone()) return;
    if (kb::Slider* bar = loadingBar.get()) bar->setValue(async->progress());
}

kb::Routine LoadingView::stageOne(kb::Component& owner, const kb::Handle<kb::GameObject>& loadingScreen, float waitTime,
                                  std::function<kb::Routine()> stageTwo) {
    co_await kb::WaitSeconds{waitTime};
    show(loadingScreen);
    owner.startRoutine(stageTwo());
}

kb::Routine LoadingView::stageTwo(kb::Component& owner, std::shared_ptr<kb::SceneLoad>& async, float wait,
                                  std::function<int(int)> target) {
    co_await kb::WaitSeconds{wait};
    const int index = target(owner.world().activeSceneBuildIndex());
    const std::shared_ptr<kb::SceneLoad> load = owner.world().loadSceneAsync(index);
    // Published for updateBar; the loop below polls the local copy, so replacing `async` meanwhile
    // cannot switch it to another load.
    async = load;
    // A load that could not be read ends with the old scene kept (and its error logged): stop polling then.
    while (!(load->isDone() && load->progress() >= 0.9f) && !load->failed()) co_await kb::WaitFrame{};
}
