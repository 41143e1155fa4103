// The graphics section of the settings screen: its buttons change the world's graphics settings (kept in the
// store) and its labels say what is in use.
#include <gtest/gtest.h>

#include "game/QualitySettings.h"
#include "platform/GameObject.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/ui/Text.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

constexpr const char* kScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
  {"id": "P", "name": "P", "parent": "canvas", "components": [{"type": "UiRect"}, {"type": "Text"}]},
  {"id": "B", "name": "B", "parent": "canvas", "components": [{"type": "UiRect"}, {"type": "Text"}]},
  {"id": "S", "name": "S", "parent": "canvas", "components": [{"type": "UiRect"}, {"type": "Text"}]},
  {"id": "V", "name": "V", "parent": "canvas", "components": [{"type": "UiRect"}, {"type": "Text"}]},
  {"id": "section", "name": "Section", "parent": "canvas", "components": [{"type": "UiRect"},
     {"type": "QualitySettings", "presetLabel": {"ref": "P", "component": "Text"},
      "budgetLabel": {"ref": "B", "component": "Text"}, "scaleLabel": {"ref": "S", "component": "Text"},
      "vsyncLabel": {"ref": "V", "component": "Text"}}]}
]})";

std::string textOf(test::TestWorld& w, const char* name) { return w.component<Text>(name).text; }

}  // namespace

TEST(QualitySettingsSection, ButtonsChangeTheKeptSettingsAndTheLabelsFollow) {
    test::TestWorld w;
    auto store = std::make_shared<MemoryPreferenceStore>();
    w->setService<PreferenceStore>(store);
    w.load(kScene);
    w.step();
    QualitySettings* section = &w.component<QualitySettings>("Section");
    GraphicsSettings& g = GraphicsSettings::of(w.world());
    EXPECT_EQ(textOf(w, "P"), "Quality: Auto (now High)");
    EXPECT_EQ(textOf(w, "S"), "Render scale: 100 % (Auto)");
    section->ScaleDown();  // not by hand under Auto
    EXPECT_FLOAT_EQ(g.renderScale(), 1.0f);

    section->PreviousPreset();  // Auto -> High
    EXPECT_EQ(g.preset(), QualityPreset::High);
    section->ScaleDown();
    section->ScaleDown();
    EXPECT_FLOAT_EQ(g.renderScale(), 0.9f);
    EXPECT_EQ(textOf(w, "S"), "Render scale: 90 %");
    section->NextPreset();  // High -> Auto
    section->NextPreset();  // Auto -> Low
    EXPECT_EQ(g.preset(), QualityPreset::Low);
    EXPECT_EQ(textOf(w, "P"), "Quality: Low");

    section->ToggleBudget();
    EXPECT_EQ(textOf(w, "B"), "Frame budget: 30 fps (33.3 ms)");
    section->ToggleVsync();
    EXPECT_EQ(textOf(w, "V"), "Vsync: off");

    GraphicsSettings again(store.get());
    EXPECT_EQ(again.preset(), QualityPreset::Low);
    EXPECT_FLOAT_EQ(again.frameBudgetMs(), 33.3f);
    EXPECT_FALSE(again.vsync());
}

// A run with a preset of its own (--quality, the screenshot mode's High) shows the stored choice, with the run's
// beside it; stepping goes on from the stored choice and ends the run's own.
TEST(QualitySettingsSection, ARunsOwnPresetDoesNotPassForTheStoredChoice) {
    test::TestWorld w;
    auto store = std::make_shared<MemoryPreferenceStore>();
    store->setString(std::string(GraphicsSettings::kPresetKey), "Low");
    w->setService<PreferenceStore>(store);
    GraphicsSettings::of(w.world()).overridePreset(QualityPreset::High);
    w.load(kScene);
    w.step();
    QualitySettings& section = w.component<QualitySettings>("Section");
    section.refresh();
    EXPECT_EQ(textOf(w, "P"), "Quality: Low (this run High)");
    section.NextPreset();  // Low -> Medium, stored
    EXPECT_EQ(GraphicsSettings::of(w.world()).preset(), QualityPreset::Medium);
    EXPECT_EQ(textOf(w, "P"), "Quality: Medium");
    EXPECT_EQ(store->getString(std::string(GraphicsSettings::kPresetKey)), "Medium");
}
