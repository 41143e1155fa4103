#pragma once
// How a level scene starts when the run is not one from the menus: a test drive from the editor goes straight
// to the countdown, without the race-information panel. A world service; without one a level starts as usual.
#include "platform/World.h"

namespace kb {

struct LevelStart {
    bool skipIntro = false;

    static bool skipsIntro(const World& world) {
        const LevelStart* s = world.service<LevelStart>();
        return s && s->skipIntro;
    }
};

}  // namespace kb
