/*
 * Passes a vehicle's touch on to the first RunRecorder in the world, which decides whether the
 * split counts; a disabled gate or another tag is ignored.
 */
#include "game/SplitGate.h"

#include "game/LevelContact.h"
#include "game/RunRecorder.h"
#include "platform/World.h"

void SplitGate::onTriggerEntered(const kb::TriggerContact& contact) { touchedBy(LevelContact::tagOf(contact)); }

void SplitGate::touchedBy(std::string_view otherTag) {
    if (!isActiveAndEnabled() || otherTag != LevelContact::kVehicleTag) return;
    if (RunRecorder* r = world().findFirst<RunRecorder>()) r->passSplit(index);
}

void SplitGate::describe(kb::TypeBuilder<SplitGate>& t) { t.field("index", &SplitGate::index); }
