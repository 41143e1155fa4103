#pragma once
// The pause menu of a level: Escape, the bound pause key or controller button (P and Start unless rebound), the
// HUD's pause button, or the window losing the focus stop the world (physics, timers, the finish sequence,
// delayed calls and routines all wait on game time, which stands still) and show Resume, Restart, Settings and
// Home. Resume carries on exactly where the world stopped. Escape or the pad's B in the menu resumes. While one of
// `panels` shows (the race information, the crash, the finish chain's), which hold the level and offer its ways
// on already, nothing pauses: the menu would only lie over them.
// Driving wants a phone on its side: on an upright touch screen `rotatePrompt` covers the level, which pauses (or
// stays held by its panel) until the phone turns; the menu then waits for the player.
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

class finishScript;
class GameSettings;

class PauseMenu : public kb::Component {
public:
    kb::Handle<kb::GameObject> pausePanel;
    // The leaving actions of the level (its restart and home loads).
    kb::Handle<finishScript> exits;
    std::vector<kb::Handle<kb::GameObject>> panels;
    kb::Handle<kb::GameObject> rotatePrompt;

    // Whether the world stands still (its time scale is 0, as the pause menu leaves it).
    static bool paused(kb::World& world);
    bool isPaused() const { return paused_; }

    void Pause();
    void Resume();
    void TogglePause();
    void Restart();
    void Home();
    void OpenSettings();

    void onFrame() override;
    void onDestroyed() override;
    static void describe(kb::TypeBuilder<PauseMenu>& t);

private:
    // Shows the prompt while the touch screen stands upright; true while it does (the level waits).
    bool waitForLandscape();

    kb::Handle<GameSettings> settings_;
    bool paused_ = false;
    float timeScale_ = 1.0f;  // the world's time scale before the pause
};
