/*
 * Turns a trigger entry into showing a list of objects; entered() does the work and ignores calls
 * while inactive or disabled.
 */
#include "game/WinCrackerScript.h"

#include "game/Show.h"

void WinCrackerScript::describe(kb::TypeBuilder<WinCrackerScript>& t) {
    t.field("WinCrackerParticle", &WinCrackerScript::WinCrackerParticle);
}

void WinCrackerScript::onTriggerEntered(const kb::TriggerContact&) { entered(); }

void WinCrackerScript::entered() {
    if (!isActiveAndEnabled()) return;
    for (const auto& p : WinCrackerParticle) setShown(p, true);
}
