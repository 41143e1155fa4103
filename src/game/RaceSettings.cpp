/*
 * Flips the stored choice for the ghost, passes it to a ghost that is present and rewrites the
 * label.
 */
#include "game/RaceSettings.h"

#include "game/BestRun.h"
#include "game/GhostCar.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

void RaceSettings::ToggleGhost() {
    kb::PreferenceStore& store = ProgressKeys::store(world());
    const bool shown = !BestRun::ghostShown(store);
    BestRun::setGhostShown(store, shown);
    if (GhostCar* g = GhostCar::of(world())) g->setShown(shown);
    // The label is built from the store, so this has to follow the write above.
    refresh();
}

void RaceSettings::refresh() {
    if (kb::Text* t = ghostLabel.get())
        t->text =
            std::string("Ghost of the best run: ") + (BestRun::ghostShown(ProgressKeys::store(world())) ? "on" : "off");
}

void RaceSettings::describe(kb::TypeBuilder<RaceSettings>& t) {
    t.field("ghostLabel", &RaceSettings::ghostLabel).method("ToggleGhost", &RaceSettings::ToggleGhost);
}
