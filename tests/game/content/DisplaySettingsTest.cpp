// Fullscreen and the window size are kept across starts: the stored choice reaches the window of every scene,
// the settings change it, and the window's own fullscreen key is kept too.
#include <gtest/gtest.h>

#include <memory>

#include "game/DisplaySettings.h"
#include "platform/Display.h"
#include "platform/Log.h"
#include "platform/ui/Text.h"
#include "tests/game/content/GameContentFixture.h"

using namespace kb;

namespace {

// Lets the tests play both sides of the window: the setters record what the game asks for, while a
// direct write to `on` acts as the window changing by itself and leaves `changes` alone. Each test
// starts a session with the fake registered, lets frames run, then compares the fake, the
// preference store and the settings label. A frame must pass after a direct write before the store
// and the label follow it.
class FakeDisplay final : public DisplayService {
public:
    bool on = false;
    Vector2 size{1280, 720};
    int changes = 0;
    bool fullscreen() const override { return on; }
    void setFullscreen(bool f) override {
        on = f;
        ++changes;
    }
    Vector2 windowSize() const override { return size; }
    void setWindowSize(int w, int h) override {
        size = {static_cast<float>(w), static_cast<float>(h)};
        ++changes;
    }
};

class DisplayChoice : public GameContent {
protected:
    std::shared_ptr<FakeDisplay> display = std::make_shared<FakeDisplay>();
    // The service is set before the scene loads, so the home scene's first frame already meets the
    // fake.
    void start() {
        world->setService<DisplayService>(display);
        world->loadScene(kHome);
        world->step();
    }
    void openDisplaySettings() {
        click("SettingsButton");
        click("Tab_Settings_display");
        world->step();
    }
    std::string label(const char* name) { return object(name).getComponent<Text>()->text; }
};

TEST_F(DisplayChoice, AFreshStoreLeavesTheWindowAsItOpened) {
    start();
    world->run(5);
    // Counting calls also catches a setter called with the value already in place, which comparing
    // `on` and `size` would miss.
    EXPECT_EQ(display->changes, 0);
    EXPECT_EQ(store().getString(DisplaySettings::kFullscreenKey), "") << "nothing chosen, nothing stored";
}

TEST_F(DisplayChoice, TheSettingsChoiceIsKeptForTheNextStart) {
    start();
    openDisplaySettings();
    click("Fullscreen");
    click("SizeNext");
    EXPECT_TRUE(display->on);
    EXPECT_EQ(display->size, Vector2(1600, 900));
    EXPECT_EQ(label("Fullscreen_label"), "Fullscreen: on");

    world.reset();  // the next start: a window as the program opens it, then the stored choice
    open();
    // A new fake is windowed at 1280x720 again, so 1600x900 and fullscreen below can only come
    // from the store, which open() reads from the same folder.
    display = std::make_shared<FakeDisplay>();
    start();
    EXPECT_TRUE(display->on);
    EXPECT_EQ(display->size, Vector2(1600, 900));
    world->loadScene(kFirstLevel);  // and in every scene
    // Written before the new scene's first step, so the stored choice wins; after that step the
    // same write would count as the window's own key.
    display->on = false;
    world->step();
    EXPECT_TRUE(display->on);
}

TEST_F(DisplayChoice, TheWindowsOwnFullscreenKeyIsKept) {
    start();
    display->on = true;  // the window's key went fullscreen
    world->step();
    EXPECT_EQ(store().getString(DisplaySettings::kFullscreenKey), "1");
    openDisplaySettings();
    EXPECT_EQ(label("Fullscreen_label"), "Fullscreen: on");
    display->on = false;
    world->step();
    EXPECT_EQ(store().getString(DisplaySettings::kFullscreenKey), "0");
    EXPECT_EQ(label("Fullscreen_label"), "Fullscreen: off");
    world->loadScene(kFirstLevel);
    world->step();
    EXPECT_FALSE(display->on) << "a new scene keeps what the key chose";
}

TEST_F(DisplayChoice, BadStoredValuesFallBackWithOneWarningEach) {
    store().setString(DisplaySettings::kFullscreenKey, "yes");
    store().setString(DisplaySettings::kSizeKey, "12x7");
    log::Capture capture;
    start();
    // Thirty frames, so a warning repeated each frame would push the counts past 1.
    world->run(30);
    EXPECT_FALSE(display->on);
    EXPECT_EQ(display->size, Vector2(1280, 720));
    int fullscreen = 0, size = 0;
    for (const auto& line : capture.lines()) {
        if (line.level != log::Level::Warning) continue;
        // The comparison adds 1 for a warning that names the key and 0 otherwise.
        fullscreen += line.text.find(DisplaySettings::kFullscreenKey) != std::string::npos;
        size += line.text.find(DisplaySettings::kSizeKey) != std::string::npos;
    }
    EXPECT_EQ(fullscreen, 1);
    EXPECT_EQ(size, 1);
}

}  // namespace
