/*
 * Stops the world by setting its time scale to 0 and puts the old scale back on resume. Each frame
 * the checks run in a fixed order: lost focus, upright phone, the settings' hold on the menu, then
 * the pause keys. The first three can end the frame before a key is read. Restart and Home resume
 * first and then hand over to finishScript.
 */
#include "game/PauseMenu.h"

#include "game/GameSettings.h"
#include "game/InputBindings.h"
#include "game/finishScript.h"
#include "platform/Input.h"
#include "platform/World.h"

// Reads the world's scale, so it is also true when something other than this menu stopped time;
// isPaused() tells only of this menu.
bool PauseMenu::paused(kb::World& world) { return world.time().timeScale() <= 0.0f; }

void PauseMenu::Pause() {
    // A second pause would save 0 as the scale to restore, and Resume would then leave the world
    // standing.
    if (paused_) return;
    for (const auto& p : panels)
        if (p && p->activeInHierarchy()) return;
    paused_ = true;
    timeScale_ = world().time().timeScale();
    world().time().setTimeScale(0.0f);
    if (kb::GameObject* p = pausePanel.get()) p->setActive(true);
}

void PauseMenu::Resume() {
    if (!paused_) return;
    paused_ = false;
    world().time().setTimeScale(timeScale_);
    if (kb::GameObject* p = pausePanel.get()) p->setActive(false);
    if (GameSettings* s = GameSettings::of(world())) s->Close();
}

void PauseMenu::TogglePause() {
    if (paused_)
        Resume();
    else
        Pause();
}

// The loads wait on game time: the world runs again before they start.
void PauseMenu::Restart() {
    Resume();
    if (finishScript* f = exits.get()) f->Restart();
}

void PauseMenu::Home() {
    Resume();
    if (finishScript* f = exits.get()) f->Home();
}

void PauseMenu::OpenSettings() {
    if (GameSettings* s = GameSettings::of(world())) s->Open();
}

bool PauseMenu::waitForLandscape() {
    const bool upright = world().input().uprightTouchScreen();
    if (kb::GameObject* p = rotatePrompt.get(); p && p->activeSelf() != upright) p->setActive(upright);
    // Runs on every upright frame, and Pause returns at once when already paused. Without a
    // rotatePrompt an upright screen neither pauses the level nor holds back the keys.
    if (upright && rotatePrompt) Pause();
    return upright && rotatePrompt;
}

void PauseMenu::onFrame() {
    const kb::Input& in = world().input();
    if (in.focusLost()) {
        Pause();
        return;
    }
    if (waitForLandscape()) return;
    if (!settings_) settings_ = kb::Handle<GameSettings>(GameSettings::of(world()));
    GameSettings* settings = settings_.get();
    // The settings opened from the menu take its place, and give it back when they close.
    if (kb::GameObject* p = pausePanel.get(); p && paused_) {
        const bool show = !(settings && settings->isOpen());
        if (p->activeSelf() != show) p->setActive(show);
    }
    // Escape and B close the settings first (whichever of the two components hears them first this frame).
    if (settings && (settings->isOpen() || settings->backTakenThisFrame())) return;
    const InputBindings& bindings = InputBindings::of(world());
    // Escape both opens and closes the menu; B counts only while paused, so in the race it does
    // nothing here unless it is bound to Pause.
    const bool back = in.keyDown(kb::Key::Escape) || (paused_ && in.padButtonDown(kb::PadButton::B));
    if (back || bindings.pressed(in, PlayerAction::Pause)) TogglePause();
}

void PauseMenu::onDestroyed() {
    // The time scale belongs to the world, not to this component: going away while paused would
    // leave it at 0 with no menu to restore it.
    if (paused_) world().time().setTimeScale(timeScale_);
}

void PauseMenu::describe(kb::TypeBuilder<PauseMenu>& t) {
    t.field("pausePanel", &PauseMenu::pausePanel)
        .field("exits", &PauseMenu::exits)
        .field("panels", &PauseMenu::panels)
        .field("rotatePrompt", &PauseMenu::rotatePrompt)
        .method("Pause", &PauseMenu::Pause)
        .method("Resume", &PauseMenu::Resume)
        .method("TogglePause", &PauseMenu::TogglePause)
        .method("Restart", &PauseMenu::Restart)
        .method("Home", &PauseMenu::Home)
        .method("OpenSettings", &PauseMenu::OpenSettings);
}
