/*
 * Sets up the level tiles once from the stored level number, then loads the scene that is chosen.
 * Select_Level fills async, which onFrame passes to the loading bar.
 */
#include "game/level_selection.h"

#include "game/LoadingView.h"
#include "game/Show.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "progress/ProgressKeys.h"

void level_selection::describe(kb::TypeBuilder<level_selection>& t) {
    t.field("loadingScreen", &level_selection::loadingScreen)
        .field("loadingBar", &level_selection::loadingBar)
        .field("Lock_imgs", &level_selection::Lock_imgs)
        .method("Select_Level", &level_selection::Select_Level);
}

void level_selection::onFirstFrame() {
    const int n = ProgressKeys::levelNumber(ProgressKeys::store(world()));
    for (int i = 0; i < static_cast<int>(Lock_imgs.size()); ++i) {
        // With a stored number of 3, locks 0 to 3 go off. Locks from 4 on keep their state, and
        // where one is on, the button on its parent tile is disabled.
        if (i <= n) setShown(Lock_imgs[static_cast<size_t>(i)], false);
        // the lock stops a pointer; a locked tile's button takes no keyboard or controller press either
        if (kb::GameObject* lock = Lock_imgs[static_cast<size_t>(i)].get(); lock && lock->activeSelf())
            if (kb::Transform* tile = lock->transform().parent())
                if (auto* b = tile->gameObject().getComponent<kb::Button>()) b->interactable = false;
    }
}

void level_selection::onFrame() { LoadingView::updateBar(async, loadingScreen, loadingBar); }

void level_selection::Select_Level(int Level_index) {
    LoadingView::show(loadingScreen);
    // The choice is stored before the load is requested, so it is already in place when the new
    // scene starts.
    ProgressKeys::store(world()).setInt(ProgressKeys::Level_index_number, Level_index);
    async = world().loadSceneAsync(Level_index);
}
