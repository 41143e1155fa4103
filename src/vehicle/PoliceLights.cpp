/*
 * Works out the lit lamp from the game time since the last switch, not from a counter, then shows
 * that lamp and hides the others.
 */
#include "vehicle/PoliceLights.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"

void PoliceLights::Switch() {
    on = !on;
    // Restarting the clock makes the sequence begin at the first lamp.
    since_ = world().time().time();
    show();
}

int PoliceLights::litLamp() const {
    if (!on || lamps.empty() || !(flashesPerSecond > 0.0f) || !std::isfinite(flashesPerSecond)) return -1;
    // At 6 flashes per second with 3 lamps, 0.75 s gives 4.5, floored to 4, so lamp 1 is lit.
    const double flashes = std::floor((world().time().time() - since_) * flashesPerSecond);
    // The remainder is taken before the cast, so a large flash count never has to fit an int.
    return static_cast<int>(std::fmod(std::max(flashes, 0.0), static_cast<double>(lamps.size())));
}

void PoliceLights::show() {
    const int lit = litLamp();
    for (size_t i = 0; i < lamps.size(); ++i)
        if (kb::GameObject* g = lamps[i].get(); g && g->activeSelf() != (static_cast<int>(i) == lit))
            g->setActive(static_cast<int>(i) == lit);
}

void PoliceLights::describe(kb::TypeBuilder<PoliceLights>& t) {
    t.field("lamps", &PoliceLights::lamps)
        .field("flashesPerSecond", &PoliceLights::flashesPerSecond)
        .field("on", &PoliceLights::on)
        .method("Switch", &PoliceLights::Switch);
}
