#pragma once
// One section of the settings screen (sound, controls, display, ...): a component on the section's root object,
// which the screen shows one at a time. A section refreshes its widgets from the store when it is shown.
#include "platform/Component.h"

class SettingsSection : public kb::Component {
public:
    virtual void refresh() {}
    // A section that waits for a key or button (rebinding) keeps Escape and the pad's B for itself.
    virtual bool capturesInput() const { return false; }
};
