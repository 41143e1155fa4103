/*
 * Runs the offer from button to credit. onFrame keeps the button in step with offered, Watch
 * starts the video, and its callback settles the flags and pays.
 */
#include "game/RewardedCoins.h"

#include "ads/AdsController.h"
#include "game/Show.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

bool RewardedCoins::offered() const {
    const AdsController* ads = AdsController::instance.get();
    return coins > 0 && !earned_ && !watching_ && ads && ads->IsRewardedBasedVideoLoaded();
}

void RewardedCoins::Watch() {
    AdsController* ads = AdsController::instance.get();
    if (!offered() || !ads) return;
    // Set before the video is requested, so a second press is refused and a callback that runs at
    // once can still clear it.
    watching_ = true;
    setShown(button, false);
    // The outcome may come after this panel is gone (the scene replaced): the store is the world's.
    kb::World* w = &world();
    // The callback reaches the component only through this handle and pays from the copied amount,
    // so the credit does not depend on the panel still existing.
    const kb::Handle<RewardedCoins> self(this);
    const std::int32_t amount = coins;
    ads->ShowRewardBasedVideo([w, self, amount](bool earned) {
        if (RewardedCoins* me = self.get()) {
            me->watching_ = false;
            if (earned) me->earned_ = true;
        }
        if (!earned || amount <= 0) return;
        kb::PreferenceStore& store = ProgressKeys::store(*w);
        store.setInt(ProgressKeys::Total_Coin, ProgressKeys::addedCoins(ProgressKeys::coins(store), amount));
    });
}

void RewardedCoins::onFrame() {
    const bool show = offered();
    if (kb::GameObject* b = button.get(); b && b->activeSelf() != show) setShown(button, show);
}

void RewardedCoins::describe(kb::TypeBuilder<RewardedCoins>& t) {
    t.field("button", &RewardedCoins::button)
        .field("coins", &RewardedCoins::coins)
        .method("Watch", &RewardedCoins::Watch);
}
