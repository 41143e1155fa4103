#pragma once
// The camera section of the settings screen: the three views (near chase, far chase, bonnet), one button each,
// the chosen one lit. A choice is kept in the store (CameraView) and, in a level, shown at once.
#include <vector>

#include "game/SettingsSection.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Image.h"

class CameraSettings : public SettingsSection {
public:
    // One button picture per view, in CameraView order.
    std::vector<kb::Handle<kb::Image>> options;

    void Choose(int view);

    void refresh() override;
    void onFirstFrame() override { refresh(); }
    static void describe(kb::TypeBuilder<CameraSettings>& t);
};
