#include "game/ControlsCover.h"

#include "game/LevelTimer.h"
#include "platform/World.h"

bool ControlsCover::covered() const {
    for (const auto& p : panels)
        if (p && p->activeInHierarchy()) return true;
    if (!timer_) timer_ = kb::Handle<LevelTimer>(LevelTimer::of(world()));
    const LevelTimer* t = timer_.get();
    return t && !t->racing();
}

void ControlsCover::onLateFrame() {
    kb::GameObject* c = controls.get();
    if (!c) return;
    const bool show = !covered();
    if (c->activeSelf() != show) c->setActive(show);
}

void ControlsCover::describe(kb::TypeBuilder<ControlsCover>& t) {
    t.field("controls", &ControlsCover::controls).field("panels", &ControlsCover::panels);
}
