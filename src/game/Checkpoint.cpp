/*
 * Hides the finish on the first frame and shows it once no active checkpoint is left to pass.
 * Trigger and contact events both end in touchedBy, which acts on the vehicle's first touch only.
 */
#include "game/Checkpoint.h"

#include "game/Game_over_script.h"
#include "game/LevelContact.h"
#include "game/Show.h"
#include "platform/World.h"

void Checkpoint::onFirstFrame() {
    setShown(passedMarker, false);
    setShown(finish, false);
}

void Checkpoint::onTriggerEntered(const kb::TriggerContact& contact) { touchedBy(LevelContact::tagOf(contact)); }
void Checkpoint::onContact(const kb::Contact& contact) { touchedBy(LevelContact::tagOf(contact)); }

void Checkpoint::touchedBy(std::string_view otherTag) {
    if (passed_ || !isActiveAndEnabled() || otherTag != LevelContact::kVehicleTag) return;
    passed_ = true;
    setShown(passedMarker, true);
    // This gate is already marked, so the last one passed finds none open. Inactive gates are
    // skipped and cannot block the finish.
    for (Checkpoint* c : world().findAll<Checkpoint>())
        if (c->isActiveAndEnabled() && !c->passed()) return;
    for (Game_over_script* crash : world().findAll<Game_over_script>())
        if (kb::GameObject* panel = crash->gameover_panel.get(); panel && panel->activeInHierarchy()) return;
    setShown(finish, true);
}

void Checkpoint::describe(kb::TypeBuilder<Checkpoint>& t) {
    t.field("finish", &Checkpoint::finish).field("passedMarker", &Checkpoint::passedMarker);
}
