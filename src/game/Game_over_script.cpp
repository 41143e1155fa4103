/*
 * Ends a run as crashed when the vehicle touches this object, whether as a solid contact or
 * through a trigger.
 */
#include "game/Game_over_script.h"

#include "ads/AdsController.h"
#include "game/LevelContact.h"
#include "game/Show.h"

void Game_over_script::describe(kb::TypeBuilder<Game_over_script>& t) {
    t.field("gameover_panel", &Game_over_script::gameover_panel).field("Finish_cube", &Game_over_script::Finish_cube);
}

void Game_over_script::onContact(const kb::Contact& contact) { touchedBy(LevelContact::tagOf(contact)); }

void Game_over_script::onTriggerEntered(const kb::TriggerContact& contact) { touchedBy(LevelContact::tagOf(contact)); }

void Game_over_script::touchedBy(std::string_view otherTag) {
    // No flag remembers the crash; another touch just sets the same three states again.
    if (!isActiveAndEnabled() || otherTag != LevelContact::kVehicleTag) return;
    AdsController::banner_hide = 1;
    setShown(gameover_panel, true);
    setShown(Finish_cube, false);
}
