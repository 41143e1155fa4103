#include "game/Load_Levels.h"

#include "ads/AdsController.h"
#include "game/LoadingView.h"
#include "platform/World.h"

void Load_Levels::describe(kb::TypeBuilder<Load_Levels>& t) {
    t.field("loadingScreen", &Load_Levels::loadingScreen)
        .field("loadingBar", &Load_Levels::loadingBar)
        .method("Restart", &Load_Levels::Restart)
        .method("Skip_it", &Load_Levels::Skip_it)
        .routine("LoadLevelGame", &Load_Levels::LoadLevelGame)
        .routine("LoadLevelAsync", &Load_Levels::LoadLevelAsync)
        .routine("Restart_LoadLevelGame", &Load_Levels::Restart_LoadLevelGame)
        .routine("Restart_LoadLevelAsync", &Load_Levels::Restart_LoadLevelAsync);
}

void Load_Levels::onFrame() { LoadingView::updateBar(async, loadingScreen, loadingBar); }

void Load_Levels::Restart() {
    startRoutine(Restart_LoadLevelGame(0.5f));
    AdsController::hideBannerAndAskInterstitial();
}

void Load_Levels::Skip_it() {
    startRoutine(LoadLevelGame(2.0f));
    AdsController::hideBannerAndAskInterstitial();
}

kb::Routine Load_Levels::LoadLevelGame(float waitTime) {
    return LoadingView::stageOne(*this, loadingScreen, waitTime, [this] { return LoadLevelAsync(); });
}

// No turn from the last level here: a skip from it asks for a build index that does not exist, which loads the
// level choice. A player's track has no next one: the level choice follows it.
kb::Routine Load_Levels::LoadLevelAsync() {
    return LoadingView::stageTwo(*this, async, LoadingView::kNextSceneWait, [](int active) {
        return active == kb::World::kSceneFileBuildIndex ? LoadingView::kLevelChoiceScene : active + 1;
    });
}

kb::Routine Load_Levels::Restart_LoadLevelGame(float waitTime) {
    return LoadingView::stageOne(*this, loadingScreen, waitTime, [this] { return Restart_LoadLevelAsync(); });
}

kb::Routine Load_Levels::Restart_LoadLevelAsync() {
    return LoadingView::stageTwo(*this, async, LoadingView::kReloadWait, [](int active) { return active; });
}
