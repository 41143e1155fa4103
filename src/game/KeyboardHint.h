#pragma once
// A text that lists keys shows only while a keyboard is in use: from the start on a desktop, after the first key
// on a touch screen (a phone player never sees keys they do not have).
#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Text.h"

class KeyboardHint : public kb::Component {
public:
    kb::Handle<kb::Text> hint;

    void onFrame() override;
    static void describe(kb::TypeBuilder<KeyboardHint>& t) { t.field("hint", &KeyboardHint::hint); }
};
