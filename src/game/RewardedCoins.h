#pragma once
// "x2 coins" on the coin panel: while a rewarded video is loaded and the finish earned `coins` (the finish
// recorder sets them), `button` offers as many again; the player's press shows the video through the ads
// controller, and only a video that reports its reward earned credits `coins` more,
// in one write at that moment (no flight to wait for, so a kill right after loses nothing). One reward per
// panel: once earned the offer is gone; a video closed early credits nothing and the offer comes back with the
// next loaded video.
#include <cstdint>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

class RewardedCoins : public kb::Component {
public:
    kb::Handle<kb::GameObject> button;  // shown while the offer stands
    std::int32_t coins = 0;

    // The button's action.
    void Watch();
    bool earned() const { return earned_; }
    bool offered() const;

    void onFrame() override;
    static void describe(kb::TypeBuilder<RewardedCoins>& t);

private:
    bool earned_ = false;
    bool watching_ = false;  // a showing of ours is on screen, its outcome not heard yet
};
