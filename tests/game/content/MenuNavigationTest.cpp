// Menus with the keyboard or a game controller alone, through the window's SDL event path: the focus moves
// between the buttons of the topmost menu, Return / A presses, Escape / B go back, sliders move sideways.
#include <gtest/gtest.h>

#include "engine/ui/UiSystem.h"
#include "engine/window/SdlInput.h"
#include "game/LevelTimer.h"
#include "game/PauseMenu.h"
#include "tests/game/content/GameContentFixture.h"

using namespace kb;

namespace {

class MenuNavigation : public GameContent {
protected:
    std::unique_ptr<engine::SdlInput> sdl;
    void SetUp() override {
        GameContent::SetUp();
        sdl = std::make_unique<engine::SdlInput>(world->input());
    }
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        sdl->handle(e);
        world->step();
        e.type = SDL_KEYUP;
        sdl->handle(e);
        world->step();
    }
    void pad(SDL_GameControllerButton b) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = static_cast<Uint8>(b);
        sdl->handle(e);
        world->step();
        e.type = SDL_CONTROLLERBUTTONUP;
        sdl->handle(e);
        world->step();
    }
    std::string focused() {
        GameObject* f = UiSystem::of(*world)->focused();
        return f ? f->name() : "";
    }
};

TEST_F(MenuNavigation, TheKeyboardAloneRunsThePauseMenuAndItsSettings) {
    loadLevel(kFirstLevel);
    ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 2.0f));
    key(SDLK_RETURN);  // OK, the only button of the panel
    EXPECT_FALSE(shown("RaceInfoPanel"));
    ASSERT_TRUE(stepUntil([&] { return world->findFirst<LevelTimer>()->racing(); }, 4.0f));
    EXPECT_EQ(focused(), "") << "nothing takes the arrows while driving";

    key(SDLK_ESCAPE);
    ASSERT_TRUE(world->findFirst<PauseMenu>()->isPaused());
    key(SDLK_DOWN);
    EXPECT_EQ(focused(), "Pause_restart");
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    EXPECT_EQ(focused(), "Pause_home");
    key(SDLK_DOWN);
    EXPECT_EQ(focused(), "Pause_home") << "the focus stays at the last button";
    key(SDLK_UP);
    EXPECT_EQ(focused(), "Pause_settings");
    key(SDLK_RETURN);
    ASSERT_TRUE(shown("SettingsPanel"));
    EXPECT_EQ(focused(), "Tab_Settings_sound") << "the focus moves into the menu on top";
    key(SDLK_RIGHT);
    EXPECT_EQ(focused(), "Tab_Settings_controls");
    key(SDLK_RETURN);
    EXPECT_TRUE(shown("Settings_controls"));
    key(SDLK_ESCAPE);
    EXPECT_FALSE(shown("SettingsPanel"));
    EXPECT_TRUE(world->findFirst<PauseMenu>()->isPaused());
    key(SDLK_UP);
    key(SDLK_UP);
    EXPECT_EQ(focused(), "Pause_resume");
    key(SDLK_RETURN);
    EXPECT_FALSE(world->findFirst<PauseMenu>()->isPaused());
}

TEST_F(MenuNavigation, AGameControllerAloneSetsTheVolumeAndPauses) {
    world->loadScene(kHome);
    world->step();
    pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(focused(), "SettingsButton");
    pad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(shown("SettingsPanel"));
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(focused(), "VolumeSlider");
    pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(store().getString("Sound_Volume"), "90");
    pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(shown("SettingsPanel"));

    // in a level, Start pauses and B resumes
    loadLevel(kFirstLevel);
    pad(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(world->findFirst<PauseMenu>()->isPaused());
    pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(world->findFirst<PauseMenu>()->isPaused());
}

// A rebinding row takes the next key itself: Return binds, and is not also a press of the focused row.
TEST_F(MenuNavigation, ARebindingRowTakesTheNextKey) {
    world->loadScene(kHome);
    world->step();
    click("SettingsButton");
    click("Tab_Settings_controls");
    click("Bind_Key_Boost");
    key(SDLK_b);
    EXPECT_EQ(store().getString("Bind_Key_Boost"), "B");
    EXPECT_EQ(object("Bind_Key_Boost_label").getComponent<Text>()->text, "B");
    click("Bind_Key_Throttle");
    key(SDLK_RETURN);
    EXPECT_EQ(store().getString("Bind_Key_Throttle"), "Return");
    EXPECT_TRUE(shown("SettingsPanel"));
    // binding a key that another action has swaps them
    click("Bind_Key_Reverse");
    key(SDLK_RETURN);
    EXPECT_EQ(store().getString("Bind_Key_Reverse"), "Return");
    EXPECT_EQ(store().getString("Bind_Key_Throttle"), "S");
    // Escape stops waiting and keeps the old key; the settings stay open
    click("Bind_Key_View");
    key(SDLK_ESCAPE);
    EXPECT_EQ(object("Bind_Key_View_label").getComponent<Text>()->text, "C");
    EXPECT_TRUE(shown("SettingsPanel"));
}

}  // namespace
