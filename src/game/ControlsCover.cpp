/*
 * Each late frame the visibility of both groups is worked out afresh from the panels and the level
 * timer, so nothing has to notify this component.
 */
#include "game/ControlsCover.h"

#include "game/LevelTimer.h"
#include "platform/World.h"

namespace {
void showIf(kb::GameObject* g, bool show) {
    if (g && g->activeSelf() != show) g->setActive(show);
}
}  // namespace

bool ControlsCover::panelShown() const {
    for (const auto& p : panels)
        if (p && p->activeInHierarchy()) return true;
    return false;
}

// The timer is looked up until found and then kept. A scene without one counts as uncovered unless
// a panel is shown.
bool ControlsCover::covered() const {
    if (panelShown()) return true;
    if (!timer_) timer_ = kb::Handle<LevelTimer>(LevelTimer::of(world()));
    const LevelTimer* t = timer_.get();
    return t && !t->racing();
}

void ControlsCover::onLateFrame() {
    if (controls) showIf(controls.get(), !covered());
    showIf(underPanels.get(), !panelShown());
}

void ControlsCover::describe(kb::TypeBuilder<ControlsCover>& t) {
    t.field("controls", &ControlsCover::controls)
        .field("underPanels", &ControlsCover::underPanels)
        .field("panels", &ControlsCover::panels);
}
