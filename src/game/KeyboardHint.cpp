/*
 * Each frame, enables the hint text while a keyboard is in use and disables it otherwise.
 */
#include "game/KeyboardHint.h"

#include "platform/Input.h"
#include "platform/World.h"

void KeyboardHint::onFrame() {
    if (kb::Text* t = hint.get()) t->setEnabled(world().input().keyboardInUse());
}
