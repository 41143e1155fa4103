/*
 * The preference store holds the player's choice and the display service, where there is one, is
 * brought into line with it. The buttons write the store first, then change the window and redraw
 * the labels from what was stored. In the other direction, keepWindowsFullscreen copies a change
 * made on the window itself back into the store. Without a display service the choice is still
 * saved.
 */
#include "game/DisplaySettings.h"

#include <cstdio>

#include "platform/Display.h"
#include "platform/Log.h"
#include "platform/StoredValues.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

namespace {
// Both the label and the stored form, so changing this format would make sizes saved earlier
// unrecognised.
std::string sizeText(const std::pair<int, int>& s) { return std::to_string(s.first) + "x" + std::to_string(s.second); }
}  // namespace

const std::vector<std::pair<int, int>>& DisplaySettings::sizes() {
    // storedSize falls back to index 1, so 1280x720 has to stay second if the list is changed.
    static const std::vector<std::pair<int, int>> offered = {{960, 540}, {1280, 720}, {1600, 900}, {1920, 1080}};
    return offered;
}

// An empty value means nothing was chosen yet and gives a window without a warning.
bool DisplaySettings::storedFullscreen(kb::World& world) {
    const std::string v = ProgressKeys::store(world).getString(kFullscreenKey);
    if (v.empty() || v == "0") return false;
    if (v == "1") return true;
    kb::stored::warnOnce(kFullscreenKey, v, "is neither 1 nor 0", "a window");
    return false;
}

int DisplaySettings::storedSize(kb::World& world) {
    const std::string v = ProgressKeys::store(world).getString(kSizeKey);
    for (size_t i = 0; i < sizes().size(); ++i)
        if (v == sizeText(sizes()[i])) return static_cast<int>(i);
    if (!v.empty()) kb::stored::warnOnce(kSizeKey, v, "is not a size on offer", "1280x720");
    return 1;
}

void DisplaySettings::applyStored(kb::World& world) {
    kb::DisplayService* d = world.service<kb::DisplayService>();
    kb::PreferenceStore& store = ProgressKeys::store(world);
    // With neither value stored the window is left as it is. One stored value is enough to apply
    // both, the other taking its default: a saved size alone also brings the window out of
    // fullscreen.
    if (!d || (store.getString(kFullscreenKey).empty() && store.getString(kSizeKey).empty())) return;
    const auto& size = sizes()[static_cast<size_t>(storedSize(world))];
    const kb::Vector2 now = d->windowSize();
    if (static_cast<int>(now.x) != size.first || static_cast<int>(now.y) != size.second)
        d->setWindowSize(size.first, size.second);
    const bool fullscreen = storedFullscreen(world);
    if (d->fullscreen() != fullscreen) d->setFullscreen(fullscreen);
}

void DisplaySettings::toggleFullscreen(kb::World& world) {
    // Flips the stored choice, not the display's present state, so it also works with no window.
    const bool on = !storedFullscreen(world);
    ProgressKeys::store(world).setString(kFullscreenKey, on ? "1" : "0");
    if (kb::DisplayService* d = world.service<kb::DisplayService>()) d->setFullscreen(on);
}

bool DisplaySettings::keepWindowsFullscreen(kb::World& world) {
    const kb::DisplayService* d = world.service<kb::DisplayService>();
    if (!d) return false;
    kb::PreferenceStore& store = ProgressKeys::store(world);
    const bool on = d->fullscreen();
    // compared as text: a bad stored value warns once, where the settings read it, not every frame here
    if ((store.getString(kFullscreenKey) == "1") == on) return false;
    store.setString(kFullscreenKey, on ? "1" : "0");
    return true;
}

void DisplaySettings::ToggleFullscreen() {
    toggleFullscreen(world());
    refresh();
}

void DisplaySettings::stepSize(int step) {
    const int n = static_cast<int>(sizes().size());
    // Wraps both ways. The remainder of a negative number is negative in C++, hence the added n:
    // from index 0 a step of -1 gives (-1 + 4) % 4 = 3, and from 3 a step of 1 gives 0.
    const int next = ((storedSize(world()) + step) % n + n) % n;
    ProgressKeys::store(world()).setString(kSizeKey, sizeText(sizes()[static_cast<size_t>(next)]));
    if (kb::DisplayService* d = world().service<kb::DisplayService>())
        d->setWindowSize(sizes()[static_cast<size_t>(next)].first, sizes()[static_cast<size_t>(next)].second);
    refresh();
}

void DisplaySettings::NextWindowSize() { stepSize(1); }
void DisplaySettings::PreviousWindowSize() { stepSize(-1); }

void DisplaySettings::refresh() {
    const bool window = world().service<kb::DisplayService>() != nullptr;
    // Reads the stored choice, so the label can say "on" even with no window to show it.
    if (kb::Text* t = fullscreenLabel.get())
        t->text =
            std::string("Fullscreen: ") + (storedFullscreen(world()) ? "on" : "off") + (window ? "" : " (no window)");
    if (kb::Text* t = sizeLabel.get())
        t->text = "Window: " + sizeText(sizes()[static_cast<size_t>(storedSize(world()))]);
}

void DisplaySettings::describe(kb::TypeBuilder<DisplaySettings>& t) {
    t.field("fullscreenLabel", &DisplaySettings::fullscreenLabel)
        .field("sizeLabel", &DisplaySettings::sizeLabel)
        .method("ToggleFullscreen", &DisplaySettings::ToggleFullscreen)
        .method("NextWindowSize", &DisplaySettings::NextWindowSize)
        .method("PreviousWindowSize", &DisplaySettings::PreviousWindowSize);
}
