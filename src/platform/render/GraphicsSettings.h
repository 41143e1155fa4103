#pragma once
// The player's graphics settings, kept in the preference store and applied live: the quality preset, the frame
// budget Auto holds, the 3D render scale (settable when the preset is not Auto) and vsync. The settings screen
// binds to this; the renderer reads levers() every frame and the window applies vsync when it changes.
// (Fullscreen and the window size belong to the display section of the settings screen.)
//
// Stored as texts (a key never written reads as the default): "Graphics_Quality" ("Low", "Medium", "High",
// "Auto"; default Auto), "Graphics_Frame_Budget" (milliseconds, "16.7" or "33.3"), "Graphics_Render_Scale"
// ("0.5".."1"; empty: the preset's own), "Graphics_Vsync" ("on"/"off"), and
// "Graphics_Auto_State" (where Auto settled: "Low 0.75"), from which the next run's Auto starts. A stored value
// that cannot be read falls back to its default with a warning in the log.
#include <optional>
#include <string_view>

#include "platform/render/GraphicsQuality.h"

namespace kb {

class PreferenceStore;
class World;

class GraphicsSettings {
public:
    static constexpr std::string_view kPresetKey = "Graphics_Quality";
    static constexpr std::string_view kBudgetKey = "Graphics_Frame_Budget";
    static constexpr std::string_view kScaleKey = "Graphics_Render_Scale";
    static constexpr std::string_view kVsyncKey = "Graphics_Vsync";
    static constexpr std::string_view kAutoStateKey = "Graphics_Auto_State";
    static constexpr float kBudget60 = 16.7f;  // milliseconds: 60 frames a second, the default
    static constexpr float kBudget30 = 33.3f;
    static constexpr float kMinScale = 0.5f;
    static constexpr float kMaxScale = 1.0f;

    // The world's settings, read from its preference store on first use (a world without a store keeps them
    // for the run only).
    static GraphicsSettings& of(World& world);
    // Reads the store now; null: nothing is stored.
    explicit GraphicsSettings(PreferenceStore* store);

    // The preset in use: a one-run override when there is one, else the stored one.
    QualityPreset preset() const { return override_ ? *override_ : preset_; }
    // The player's choice, as stored, whatever this run overrides it with.
    QualityPreset storedPreset() const { return preset_; }
    // Stores the preset (and drops a render scale set under the old one) and ends a one-run override.
    void setPreset(QualityPreset p);
    // For this run only, nothing stored (the command line's --quality).
    void overridePreset(QualityPreset p);

    float frameBudgetMs() const { return budgetMs_; }
    // Takes the nearer of the two budgets.
    void setFrameBudgetMs(float ms);

    // The 3D render scale in use: under Auto the controller's, else the one set, else the preset's.
    float renderScale() const { return levers().renderScale; }
    bool renderScaleSettable() const { return preset() != QualityPreset::Auto; }
    // Clamped to kMinScale..kMaxScale and stored; ignored under Auto.
    void setRenderScale(float scale);

    bool vsync() const { return vsync_; }
    void setVsync(bool on);

    // Auto's state: the preset whose levers it uses and its render scale. The renderer's controller sets it;
    // false from hasAutoState() until then on a first run (the renderer starts from a guess).
    bool hasAutoState() const { return autoKnown_; }
    QualityPreset autoPreset() const { return autoPreset_; }
    float autoScale() const { return autoScale_; }
    void setAutoState(QualityPreset preset, float scale);

    // What the renderer applies now.
    QualityLevers levers() const;

private:
    void load();
    void store(std::string_view key, std::string_view value);

    PreferenceStore* store_;
    QualityPreset preset_ = QualityPreset::Auto;
    std::optional<QualityPreset> override_;
    float budgetMs_ = kBudget60;
    std::optional<float> scale_;  // set by the player under a fixed preset
    bool vsync_ = true;
    bool autoKnown_ = false;
    QualityPreset autoPreset_ = QualityPreset::High;
    float autoScale_ = kMaxScale;
};

}  // namespace kb
