/*
 * Holds the graphics options in memory, fills them from the preference store at construction and
 * writes each accepted change straight back as text. Loading checks every value on its own, so a
 * bad one costs only its own default. Setters normalise their input before storing it, and
 * levers() combines the override, the preset, the set scale and Auto's state into what the
 * renderer uses.
 */
#include "platform/render/GraphicsSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/StoredValues.h"
#include "platform/World.h"

namespace kb {
namespace {

// The fallback text only tells the log what is used instead; the caller leaves the member at its
// initial value.
void warnBadValue(std::string_view key, const std::string& value, std::string_view fallback,
                  std::string_view problem = "cannot be read") {
    stored::warnOnce(key, value, problem, fallback);
}

std::optional<float> number(const std::string& text) { return stored::number(text); }

// Exact, case-sensitive match: "On" or "true" gives nullopt, so load() warns and keeps the
// default.
std::optional<bool> onOff(const std::string& text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

std::string decimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

// The finite test comes first because std::clamp hands NaN back unchanged. NaN and both infinities
// become 1, while 0.2 becomes 0.5.
float clampScale(float s) {
    return std::clamp(std::isfinite(s) ? s : GraphicsSettings::kMaxScale, GraphicsSettings::kMinScale,
                      GraphicsSettings::kMaxScale);
}

}  // namespace

// The world is handed the shared pointer, which is what lets the returned reference outlive
// `made`.
GraphicsSettings& GraphicsSettings::of(World& world) {
    if (GraphicsSettings* s = world.service<GraphicsSettings>()) return *s;
    auto made = std::make_shared<GraphicsSettings>(world.service<PreferenceStore>());
    world.setService<GraphicsSettings>(made);
    return *made;
}

GraphicsSettings::GraphicsSettings(PreferenceStore* store) : store_(store) {
    if (store_) load();
}

void GraphicsSettings::load() {
    if (const std::string v = store_->getString(kPresetKey); !v.empty()) {
        if (const auto p = parsePreset(v))
            preset_ = *p;
        else
            warnBadValue(kPresetKey, v, "Auto");
    }
    if (const std::string v = store_->getString(kBudgetKey); !v.empty()) {
        const auto ms = number(v);
        if (!ms || *ms <= 0)
            warnBadValue(kBudgetKey, v, "16.7 ms");
        else if (std::fabs(*ms - kBudget60) < 0.5f || std::fabs(*ms - kBudget30) < 0.5f)
            budgetMs_ = *ms < (kBudget60 + kBudget30) / 2 ? kBudget60 : kBudget30;
        else
            warnBadValue(kBudgetKey, v, "16.7 ms", "is neither 16.7 nor 33.3");
    }
    if (const std::string v = store_->getString(kScaleKey); !v.empty()) {
        if (const auto s = number(v); s && *s >= kMinScale && *s <= kMaxScale)
            scale_ = *s;
        else
            warnBadValue(kScaleKey, v, "the preset's render scale", s ? "is outside 0.5 to 1" : "cannot be read");
    }
    if (const std::string v = store_->getString(kVsyncKey); !v.empty()) {
        if (const auto b = onOff(v))
            vsync_ = *b;
        else
            warnBadValue(kVsyncKey, v, "on");
    }
    if (const std::string v = store_->getString(kAutoStateKey); !v.empty()) {
        // "Low 0.75" splits at index 3 into "Low" and 0.75. With no space the scale is missing and
        // the whole entry is refused.
        const size_t space = v.find(' ');
        const auto p = parsePreset(v.substr(0, space));
        const auto s = space == std::string::npos ? std::nullopt : number(v.substr(space + 1));
        // Both halves must be good before any member changes. Auto is refused because this must
        // name the fixed preset whose levers Auto borrows.
        if (p && *p != QualityPreset::Auto && s) {
            autoKnown_ = true;
            autoPreset_ = *p;
            autoScale_ = clampScale(*s);
        } else {
            warnBadValue(kAutoStateKey, v, "a fresh guess");
        }
    }
}

void GraphicsSettings::store(std::string_view key, std::string_view value) {
    if (store_) store_->setString(key, value);
}

// The empty text written for the scale is what load() reads as "none set", so the old preset's
// scale does not return on the next run.
void GraphicsSettings::setPreset(QualityPreset p) {
    override_.reset();
    preset_ = p;
    scale_.reset();
    store(kPresetKey, presetName(p));
    store(kScaleKey, "");
}

// Leaves scale_ alone, so a scale the player set still applies under an overriding fixed preset.
void GraphicsSettings::overridePreset(QualityPreset p) { override_ = p; }

void GraphicsSettings::setFrameBudgetMs(float ms) {
    // The midpoint is 25: 24 gives 16.7 and 25 gives 33.3. NaN and infinity give 16.7.
    budgetMs_ = std::isfinite(ms) && ms >= (kBudget60 + kBudget30) / 2 ? kBudget30 : kBudget60;
    store(kBudgetKey, budgetMs_ == kBudget30 ? "33.3" : "16.7");
}

void GraphicsSettings::setRenderScale(float scale) {
    if (!renderScaleSettable()) return;
    scale_ = clampScale(scale);
    store(kScaleKey, decimal(*scale_));
}

void GraphicsSettings::setVsync(bool on) {
    vsync_ = on;
    store(kVsyncKey, on ? "on" : "off");
}

void GraphicsSettings::setAutoState(QualityPreset preset, float scale) {
    if (preset == QualityPreset::Auto) return;
    scale = clampScale(scale);
    // Compared after clamping, so a controller repeating the same state does not write to the
    // store again.
    if (autoKnown_ && preset == autoPreset_ && scale == autoScale_) return;
    autoKnown_ = true;
    autoPreset_ = preset;
    autoScale_ = scale;
    store(kAutoStateKey, std::string(presetName(preset)) + " " + decimal(scale));
}

// Under Auto a scale set by the player is ignored, even if one was loaded; Auto's own scale
// replaces the one in the borrowed preset.
QualityLevers GraphicsSettings::levers() const {
    const QualityPreset p = preset();
    if (p == QualityPreset::Auto) {
        QualityLevers l = leversOf(autoPreset_);
        l.renderScale = autoScale_;
        return l;
    }
    QualityLevers l = leversOf(p);
    if (scale_) l.renderScale = *scale_;
    return l;
}

}  // namespace kb
