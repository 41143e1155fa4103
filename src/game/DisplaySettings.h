#pragma once
// The display section of the settings screen: fullscreen on or off and the window size, both kept
// ("Display_Fullscreen": "1" or "0"; "Display_Size": "WIDTHxHEIGHT", one of the offered sizes) and applied to
// the window of every scene. A stored value that is not one of these falls back (window, 1280x720) with one
// warning. Headless there is no window: the section says so and keeps the stored choice.
#include <string>
#include <utility>
#include <vector>

#include "game/SettingsSection.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Text.h"

namespace kb {
class World;
}

class DisplaySettings : public SettingsSection {
public:
    kb::Handle<kb::Text> fullscreenLabel;
    kb::Handle<kb::Text> sizeLabel;

    static constexpr const char* kFullscreenKey = "Display_Fullscreen";
    static constexpr const char* kSizeKey = "Display_Size";
    static const std::vector<std::pair<int, int>>& sizes();
    // The stored choice: fullscreen, and the index into sizes().
    static bool storedFullscreen(kb::World& world);
    static int storedSize(kb::World& world);
    // Brings the window (when there is one) to the stored choice.
    static void applyStored(kb::World& world);
    static void toggleFullscreen(kb::World& world);
    // The window's own fullscreen key changes the display behind the settings' back: keeps what it chose, and
    // says whether it did.
    static bool keepWindowsFullscreen(kb::World& world);

    void ToggleFullscreen();
    void NextWindowSize();
    void PreviousWindowSize();

    void refresh() override;
    void onFirstFrame() override { refresh(); }
    static void describe(kb::TypeBuilder<DisplaySettings>& t);

private:
    void stepSize(int step);
};
