#pragma once
// Escape and the pad's B go back on a menu screen: they press `button` (the screen's way back), as long as it is
// shown and takes presses and nothing else has taken the keys this frame (a settings row waiting for a key).
#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Button.h"

class BackKey : public kb::Component {
public:
    kb::Handle<kb::Button> button;

    void onFrame() override;
    static void describe(kb::TypeBuilder<BackKey>& t) { t.field("button", &BackKey::button); }
};
