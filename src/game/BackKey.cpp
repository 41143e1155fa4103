/*
 * Polls Escape and the pad's B each frame and turns either into a click on the linked button.
 */
#include "game/BackKey.h"

#include "platform/Input.h"
#include "platform/World.h"

void BackKey::onFrame() {
    const kb::Input& in = world().input();
    if (in.navigationHeld() || (!in.keyDown(kb::Key::Escape) && !in.padButtonDown(kb::PadButton::B))) return;
    kb::Button* b = button.get();
    if (b && b->interactable && b->isActiveAndEnabled()) b->click();
}
