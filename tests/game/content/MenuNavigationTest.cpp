// Menus with the keyboard or a game controller alone, through the window's SDL event path: the focus moves
// between the buttons of the topmost menu, Return / A presses, Escape / B go back, sliders move sideways.
#include <gtest/gtest.h>

#include "engine/ui/UiSystem.h"
#include "engine/window/SdlInput.h"
#include "game/InputBindings.h"
#include "game/LevelTimer.h"
#include "game/PauseMenu.h"
#include "game/finishScript.h"
#include "platform/DriveController.h"
#include "platform/ui/Text.h"
#include "progress/ProgressKeys.h"
#include "tests/game/content/GameContentFixture.h"
#include "vehicle/VehicleCamera.h"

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
    void padEvent(SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = static_cast<Uint8>(b);
        sdl->handle(e);
        world->step();
    }
    void pad(SDL_GameControllerButton b) {
        padEvent(b, true);
        padEvent(b, false);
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
    pad(SDL_CONTROLLER_BUTTON_DPAD_UP);  // shows the focus, on PLAY
    EXPECT_EQ(focused(), "Next_btn");
    pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(focused(), "Next");
    pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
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
    click("Controls_keys_tab");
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

// A game controller alone drives: its buttons brake, boost, reset and switch the view through the SDL event
// path, and a button rebound in the settings drives from then on and is kept for the next start.
TEST_F(MenuNavigation, TheControllersButtonsDriveAndARebindingIsKept) {
    loadLevel(kFirstLevel);
    ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 2.0f));
    pad(SDL_CONTROLLER_BUTTON_A);  // OK
    ASSERT_TRUE(stepUntil([&] { return world->findFirst<LevelTimer>()->racing(); }, 4.0f));
    VehicleCamera& camera = *world->findFirst<VehicleCamera>();
    DriveController& drive = *camera.carScript;
    struct Held {
        SDL_GameControllerButton button;
        bool DriveInput::*field;
    };
    for (const Held& h : {Held{SDL_CONTROLLER_BUTTON_X, &DriveInput::handBrakeHeld},
                          Held{SDL_CONTROLLER_BUTTON_A, &DriveInput::boostHeld}}) {
        padEvent(h.button, true);
        EXPECT_TRUE(drive.input.*h.field) << h.button;
        padEvent(h.button, false);
        EXPECT_FALSE(drive.input.*h.field) << h.button;
    }
    pad(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_GT(camera.restTime, 0.0f) << "Y resets the car";
    pad(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_EQ(camera.view(), CameraView::FarChase) << "Back switches the view";

    // Start, down twice to the settings, A; the controls tab; the boost row's controller button; the left stick
    pad(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(world->findFirst<PauseMenu>()->isPaused());
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(focused(), "Pause_settings");
    pad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(shown("SettingsPanel"));
    click("Tab_Settings_controls");
    EXPECT_TRUE(shown("Controls_pad")) << "the page of the device last used";
    click("Bind_Pad_Boost");
    pad(SDL_CONTROLLER_BUTTON_LEFTSTICK);
    EXPECT_EQ(store().getString("Bind_Pad_Boost"), "LeftStick");
    EXPECT_EQ(object("Bind_Pad_Boost_label").getComponent<Text>()->text, "LS");
    pad(SDL_CONTROLLER_BUTTON_B);  // closes the settings
    pad(SDL_CONTROLLER_BUTTON_B);  // resumes
    ASSERT_FALSE(world->findFirst<PauseMenu>()->isPaused());
    padEvent(SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
    EXPECT_TRUE(drive.input.boostHeld);
    padEvent(SDL_CONTROLLER_BUTTON_LEFTSTICK, false);
    padEvent(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_FALSE(drive.input.boostHeld) << "A no longer boosts";
    padEvent(SDL_CONTROLLER_BUTTON_A, false);

    world.reset();  // the next start reads the store again
    open();
    EXPECT_EQ(InputBindings::of(*world).pad(PlayerAction::Boost), PadButton::LeftStick);
    EXPECT_EQ(InputBindings::of(*world).pad(PlayerAction::Brake), PadButton::X);
}

// The keyboard alone plays from the garage through the level choice (where a locked level takes no press) into a
// level, and through the finish chain's panels to the next level.
TEST_F(MenuNavigation, TheKeyboardAloneGoesFromTheGarageThroughALevelToTheNext) {
    world->loadScene(kHome);
    world->step();
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}) key(k);
    EXPECT_EQ(focused(), "Next_btn");
    key(SDLK_RETURN);
    ASSERT_EQ(waitForNewScene(), kLevelChoice);
    key(SDLK_DOWN);
    EXPECT_EQ(focused(), "Level1");
    key(SDLK_DOWN);
    EXPECT_EQ(focused(), "Level1") << "the locked levels take no focus";
    key(SDLK_RIGHT);
    EXPECT_EQ(focused(), "MyTracksButton") << "past the locked levels: the player's own tracks";
    key(SDLK_LEFT);
    EXPECT_EQ(focused(), "Back");
    key(SDLK_DOWN);
    EXPECT_EQ(focused(), "Level1");
    EXPECT_FALSE(object("Level2").getComponent<Button>()->interactable);
    EXPECT_TRUE(object("Level1").getComponent<Button>()->interactable);
    key(SDLK_RETURN);
    ASSERT_EQ(waitForNewScene(), kFirstLevel);

    ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 2.0f));
    key(SDLK_RETURN);
    ASSERT_TRUE(stepUntil([&] { return world->findFirst<LevelTimer>()->racing(); }, 4.0f));
    object("Finish").getComponent<finishScript>()->touchedBy("Vehicle");
    ASSERT_TRUE(stepUntil([&] { return shown("Collect"); }, 10.0f));
    EXPECT_EQ(focused(), "Collect") << "the focus starts where nothing is lost";
    key(SDLK_DOWN);
    EXPECT_EQ(focused(), "Collect") << "nothing below it";
    key(SDLK_RETURN);
    ASSERT_TRUE(stepUntil([&] { return shown("ClaimCars"); }, 10.0f));
    EXPECT_EQ(focused(), "ClaimCars");
    key(SDLK_RIGHT);
    EXPECT_EQ(focused(), "NextLevel");
    key(SDLK_LEFT);
    EXPECT_EQ(focused(), "ClaimCars");
    key(SDLK_RETURN);
    ASSERT_TRUE(stepUntil([&] { return shown("ClaimPanel"); }, 10.0f));
    EXPECT_EQ(focused(), "Claim");
    key(SDLK_RETURN);
    EXPECT_EQ(waitForNewScene(), kFirstLevel + 1);
    EXPECT_EQ(store().getInt(ProgressKeys::purchasedVehicle(1)), 1) << "the car claimed";
}

// Escape and the pad's B go back from the level choice and the bike garage to the home garage.
TEST_F(MenuNavigation, EscapeAndBGoBackFromTheMenuScreens) {
    constexpr int kBikeGarage = 2;
    world->loadScene(kLevelChoice);
    world->step();
    key(SDLK_ESCAPE);
    EXPECT_EQ(waitForNewScene(), kHome);
    world->loadScene(kBikeGarage);
    world->step();
    pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(waitForNewScene(), kHome);
}

}  // namespace

// The driving keys stay with the car: a held S is no "down" in a menu, and it never swallows a Return.
TEST_F(MenuNavigation, AHeldDrivingKeyNeitherMovesTheFocusNorSwallowsAReturn) {
    loadLevel(kFirstLevel);
    ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 2.0f));
    click("Info_ok");
    ASSERT_TRUE(stepUntil([&] { return world->findFirst<LevelTimer>()->racing(); }, 4.0f));
    SDL_Event w{};
    w.type = SDL_KEYDOWN;
    w.key.keysym.sym = SDLK_s;  // braking: "down" to the menus before
    sdl->handle(w);
    world->run(60);
    key(SDLK_ESCAPE);
    ASSERT_TRUE(world->findFirst<PauseMenu>()->isPaused());
    for (int frame = 0; frame < 300; ++frame) {
        world->step();
        ASSERT_EQ(focused(), "Pause_resume") << "frame " << frame;
    }
    // a Return lands in whatever frame of the held key's repeats it comes
    for (int wait = 0; wait < 10; ++wait) {
        SCOPED_TRACE(wait);
        world->run(wait);
        key(SDLK_RETURN);
        EXPECT_FALSE(world->findFirst<PauseMenu>()->isPaused());
        key(SDLK_ESCAPE);
        ASSERT_TRUE(world->findFirst<PauseMenu>()->isPaused());
    }
    w.type = SDL_KEYUP;
    sdl->handle(w);
}

// A step goes to the next cell in line: down the device pages' buttons, then across into the page's rows and down
// them, not to a tab beside them.
TEST_F(MenuNavigation, ArrowsGoToTheNextCellInLine) {
    world->loadScene(kHome);
    world->step();
    click("SettingsButton");
    click("Tab_Settings_controls");
    world->step();
    key(SDLK_RIGHT);  // shows the focus, on the first tab
    key(SDLK_RIGHT);
    ASSERT_EQ(focused(), "Tab_Settings_controls");
    key(SDLK_DOWN);
    ASSERT_EQ(focused(), "Controls_keys_tab");
    key(SDLK_DOWN);
    EXPECT_EQ(focused(), "Controls_pad_tab");
    key(SDLK_RETURN);
    EXPECT_TRUE(shown("Controls_pad"));
    key(SDLK_DOWN);
    EXPECT_EQ(focused(), "Controls_touch_tab");
    key(SDLK_UP);
    key(SDLK_UP);
    EXPECT_EQ(focused(), "Controls_keys_tab");
    key(SDLK_RIGHT);
    EXPECT_EQ(focused(), "Bind_Pad_Throttle") << "the first row, level with it";
    key(SDLK_DOWN);
    EXPECT_EQ(focused(), "Bind_Pad_Reverse");
    key(SDLK_UP);
    key(SDLK_UP);
    EXPECT_EQ(focused(), "Tab_Settings_controls") << "above the rows, the tab they belong to";
}

// Where the focus starts on the panels that a wrong press costs something: the crash panel and the garage
// after a purchase.
TEST_F(MenuNavigation, TheFocusStartsWhereNothingIsLost) {
    store().setInt("Total_Coin", 5000);
    world->loadScene(kHome);
    world->step();
    key(SDLK_UP);  // shows the focus
    EXPECT_EQ(focused(), "Next_btn");
    click("Next");
    world->step();
    EXPECT_EQ(focused(), "Buy") << "a locked car: BUY";
    key(SDLK_RETURN);
    EXPECT_EQ(store().getInt(ProgressKeys::purchasedVehicle(1)), 1);
    world->step();
    EXPECT_EQ(focused(), "Next_btn") << "bought: PLAY";

    loadLevel(kFirstLevel);
    ASSERT_TRUE(stepUntil([&] { return shown("RaceInfoPanel"); }, 2.0f));
    EXPECT_EQ(focused(), "Info_ok");
    key(SDLK_RETURN);
    ASSERT_TRUE(stepUntil([&] { return world->findFirst<LevelTimer>()->racing(); }, 4.0f));
    anyObject("CrashPanel").setActive(true);
    world->step();
    EXPECT_EQ(focused(), "Crash_restart");
}
