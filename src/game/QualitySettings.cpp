/*
 * Lets buttons change the world's GraphicsSettings and shows the result. Each action sets one
 * value there and then calls refresh, which rewrites the four labels from what the settings
 * report. No copy of the values is kept here, so the labels show what is in force and not what was
 * asked for.
 */
#include "game/QualitySettings.h"

#include <cmath>
#include <string>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/render/GraphicsSettings.h"

namespace {

// The order in which the buttons step. Every value storedPreset() can return must be listed, since
// the search in stepPreset ends only on a match, and the wrap there counts on four entries.
constexpr kb::QualityPreset kOrder[] = {kb::QualityPreset::Low, kb::QualityPreset::Medium, kb::QualityPreset::High,
                                        kb::QualityPreset::Auto};

std::string percent(float scale) { return std::to_string(static_cast<int>(std::lround(scale * 100.0f))) + " %"; }

}  // namespace

void QualitySettings::stepPreset(int step) {
    kb::GraphicsSettings& g = kb::GraphicsSettings::of(world());
    int at = 0;
    while (kOrder[at] != g.storedPreset()) ++at;
    // Adding 4 makes a negative C++ remainder usable: from Low (0) a step of -1 gives (-1 + 4) % 4
    // = 3, Auto; from Auto a step of 1 gives 4 % 4 = 0, Low.
    g.setPreset(kOrder[((at + step) % 4 + 4) % 4]);
    refresh();
}

void QualitySettings::NextPreset() { stepPreset(1); }
void QualitySettings::PreviousPreset() { stepPreset(-1); }

void QualitySettings::ToggleBudget() {
    kb::GraphicsSettings& g = kb::GraphicsSettings::of(world());
    g.setFrameBudgetMs(g.frameBudgetMs() == kb::GraphicsSettings::kBudget60 ? kb::GraphicsSettings::kBudget30
                                                                            : kb::GraphicsSettings::kBudget60);
    refresh();
}

void QualitySettings::stepScale(float step) {
    kb::GraphicsSettings& g = kb::GraphicsSettings::of(world());
    // Snapping keeps float error from adding up and brings odd values onto the grid: 0.87 + 0.05 =
    // 0.92, times 20 is 18.4, rounded to 18, which gives 0.90.
    g.setRenderScale(std::round((g.renderScale() + step) * 20.0f) / 20.0f);  // on whole 5 % steps
    refresh();
}

void QualitySettings::ScaleUp() { stepScale(0.05f); }
void QualitySettings::ScaleDown() { stepScale(-0.05f); }

void QualitySettings::ToggleVsync() {
    kb::GraphicsSettings& g = kb::GraphicsSettings::of(world());
    g.setVsync(!g.vsync());
    refresh();
}

void QualitySettings::refresh() {
    const kb::GraphicsSettings& g = kb::GraphicsSettings::of(world());
    const bool automatic = g.preset() == kb::QualityPreset::Auto;
    // The stored choice; a run started with another one (--quality, screenshots) says so beside it.
    std::string note;
    // The note on a differing run comes first: with High stored and Auto running, the label says
    // "(this run Auto)" and not which preset Auto has picked.
    if (g.preset() != g.storedPreset())
        note = " (this run " + std::string(kb::presetName(g.preset())) + ")";
    else if (automatic)
        note = " (now " + std::string(kb::presetName(g.autoPreset())) + ")";
    if (kb::Text* t = presetLabel.get()) t->text = "Quality: " + std::string(kb::presetName(g.storedPreset())) + note;
    if (kb::Text* t = budgetLabel.get())
        t->text = g.frameBudgetMs() == kb::GraphicsSettings::kBudget60 ? "Frame budget: 60 fps (16.7 ms)"
                                                                       : "Frame budget: 30 fps (33.3 ms)";
    if (kb::Text* t = scaleLabel.get())
        t->text = "Render scale: " + percent(g.renderScale()) + (automatic ? " (Auto)" : "");
    if (kb::Text* t = vsyncLabel.get()) t->text = std::string("Vsync: ") + (g.vsync() ? "on" : "off");
}

void QualitySettings::onFrame() {
    // Under Auto the label values can change without a button press, so they are reread each frame
    // while the object is active in the hierarchy.
    if (gameObject().activeInHierarchy() && kb::GraphicsSettings::of(world()).preset() == kb::QualityPreset::Auto)
        refresh();
}

void QualitySettings::describe(kb::TypeBuilder<QualitySettings>& t) {
    t.field("presetLabel", &QualitySettings::presetLabel)
        .field("budgetLabel", &QualitySettings::budgetLabel)
        .field("scaleLabel", &QualitySettings::scaleLabel)
        .field("vsyncLabel", &QualitySettings::vsyncLabel)
        .method("NextPreset", &QualitySettings::NextPreset)
        .method("PreviousPreset", &QualitySettings::PreviousPreset)
        .method("ToggleBudget", &QualitySettings::ToggleBudget)
        .method("ScaleUp", &QualitySettings::ScaleUp)
        .method("ScaleDown", &QualitySettings::ScaleDown)
        .method("ToggleVsync", &QualitySettings::ToggleVsync);
}
