/*
 * Runs the settings screen and keeps the stored sound and display settings applied in the running
 * scene. onFrame does the upkeep first, whether the panel is open or not, and only then looks at
 * the back keys. shown_ remembers the current section, so reopening returns to it and refreshes
 * reach the right one. The panel handles may be empty, in which case opening and closing do
 * nothing while the upkeep goes on.
 */
#include "game/GameSettings.h"

#include <string>

#include "game/BestRun.h"
#include "game/DisplaySettings.h"
#include "game/RaceRecords.h"
#include "game/SettingsSection.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

namespace {
// Sources that appear later (the car's engine, coins) get their level within this many seconds.
constexpr float kSoundCheckInterval = 0.5f;
const kb::Color kTabShown{0.98f, 0.72f, 0.12f, 1};
const kb::Color kTabHidden{0.3f, 0.32f, 0.38f, 0.92f};
}  // namespace

GameSettings* GameSettings::of(kb::World& world) { return world.findFirst<GameSettings>(); }

// Tests the whole hierarchy, so a panel that is active under a hidden parent counts as closed.
bool GameSettings::isOpen() const { return settingsPanel && settingsPanel->activeInHierarchy(); }

bool GameSettings::backTakenThisFrame() const { return backFrame_ == world().time().frameCount(); }

void GameSettings::onFirstFrame() {
    applySound();
    DisplaySettings::applyStored(world());
}

void GameSettings::onFrame() {
    soundCheck_ += world().time().deltaTime();
    if (soundCheck_ >= kSoundCheckInterval) {
        soundCheck_ = 0.0f;
        applySound();
    }
    // Stands before the isOpen() test so that it runs with the panel closed too. When it reports
    // true, the section is refreshed to match.
    if (DisplaySettings::keepWindowsFullscreen(world()))
        if (SettingsSection* s = section(shown_)) s->refresh();
    if (!isOpen()) return;
    const kb::Input& in = world().input();
    if (!in.keyDown(kb::Key::Escape) && !in.padButtonDown(kb::PadButton::B)) return;
    // A section that is capturing input gets Escape or B for itself, so the screen must not close
    // under it.
    if (SettingsSection* s = section(shown_); s && s->capturesInput()) return;
    // Noted before closing, because afterwards isOpen() may be false and other users of the key
    // need backTakenThisFrame() to tell.
    backFrame_ = world().time().frameCount();
    if (confirmPanel && confirmPanel->activeSelf())
        CancelReset();
    else
        Close();
}

// Null for an index out of range, an empty handle or an object without a SettingsSection, so
// callers test the result.
SettingsSection* GameSettings::section(int index) const {
    if (index < 0 || index >= static_cast<int>(sections.size())) return nullptr;
    kb::GameObject* g = sections[static_cast<size_t>(index)].get();
    return g ? g->getComponent<SettingsSection>() : nullptr;
}

void GameSettings::Open() {
    if (kb::GameObject* p = settingsPanel.get()) p->setActive(true);
    ShowSection(shown_);
}

void GameSettings::Close() {
    if (kb::GameObject* p = settingsPanel.get()) p->setActive(false);
    if (kb::GameObject* c = confirmPanel.get()) c->setActive(false);
}

void GameSettings::ShowSection(int index) {
    // A scene without a settings panel has no sections, which is normal and gives no warning. A
    // bad index in a filled list does warn, and the section on view stays.
    if (sections.empty()) return;
    if (index < 0 || index >= static_cast<int>(sections.size())) {
        kb::log::warning("\"" + gameObject().name() + "\": GameSettings has no section " + std::to_string(index));
        return;
    }
    shown_ = index;
    for (size_t i = 0; i < sections.size(); ++i)
        if (kb::GameObject* g = sections[i].get()) g->setActive(static_cast<int>(i) == index);
    for (size_t i = 0; i < tabs.size(); ++i)
        if (kb::Image* t = tabs[i].get()) t->color = static_cast<int>(i) == index ? kTabShown : kTabHidden;
    // Refreshed last, once its object is active and shown_ points to it.
    if (SettingsSection* s = section(index)) s->refresh();
}

void GameSettings::SetVolume(float volume) {
    // Stored first, because applySound() works from the stored levels.
    SoundLevels::store(world(), SoundChannel::Master, volume);
    applySound();
}

void GameSettings::ToggleFullscreen() {
    DisplaySettings::toggleFullscreen(world());
    if (SettingsSection* s = section(shown_)) s->refresh();
}

void GameSettings::AskReset() {
    if (kb::GameObject* c = confirmPanel.get()) c->setActive(true);
}

void GameSettings::CancelReset() {
    if (kb::GameObject* c = confirmPanel.get()) c->setActive(false);
}

void GameSettings::ConfirmReset() {
    kb::PreferenceStore& store = ProgressKeys::store(world());
    for (std::string_view key :
         {ProgressKeys::Total_Coin, ProgressKeys::Current_Car, ProgressKeys::Current_Bike,
          ProgressKeys::Current_Level_number, ProgressKeys::Level_index_number, ProgressKeys::Level})
        store.setInt(key, 0);
    // Covers vehicle indices 0 to 9; a vehicle with a higher index would keep its purchase until
    // this bound grows.
    for (int i = 0; i < 10; ++i) store.setInt(ProgressKeys::purchasedVehicle(i), 0);
    // Goes through every scene of the build: 14 scenes give the range 0 to 13. The size becomes an
    // int before the subtraction, so an empty build gives -1 instead of wrapping to a huge number.
    RaceRecords::erase(store, 0, static_cast<int>(world().build().size()) - 1);
    BestRun::erase(store, 0, static_cast<int>(world().build().size()) - 1);
    kb::log::info("Progress reset");
    Close();
    // Comes last, so the reloaded scene starts from the cleared store and no object keeps showing
    // old progress.
    world().loadSceneAsync(world().activeSceneBuildIndex());
}

void GameSettings::describe(kb::TypeBuilder<GameSettings>& t) {
    t.field("settingsPanel", &GameSettings::settingsPanel)
        .field("confirmPanel", &GameSettings::confirmPanel)
        .field("sections", &GameSettings::sections)
        .field("tabs", &GameSettings::tabs)
        .method("Open", &GameSettings::Open)
        .method("Close", &GameSettings::Close)
        .method("ShowSection", &GameSettings::ShowSection)
        .method("SetVolume", &GameSettings::SetVolume)
        .method("ToggleFullscreen", &GameSettings::ToggleFullscreen)
        .method("AskReset", &GameSettings::AskReset)
        .method("CancelReset", &GameSettings::CancelReset)
        .method("ConfirmReset", &GameSettings::ConfirmReset);
}
