/*
 * Translates between camera views, their stored texts and their settings labels through one table,
 * and loads or saves the player's choice with it.
 */
#include "vehicle/CameraView.h"

#include <string>

#include "platform/PreferenceStore.h"
#include "platform/StoredValues.h"

namespace camera_view {

namespace {
struct ViewInfo {
    std::string_view name, label;
};
// Indexed by the enum's value, so the rows must stand in the order of CameraView.
constexpr ViewInfo kViews[] = {{"NearChase", "Near chase"}, {"FarChase", "Far chase"}, {"Bonnet", "Bonnet"}};
// Stops the build when a view has no row, but cannot notice rows that are swapped.
static_assert(std::size(kViews) == static_cast<size_t>(CameraView::Count));
}  // namespace

std::string_view name(CameraView view) { return kViews[static_cast<size_t>(view)].name; }
std::string_view label(CameraView view) { return kViews[static_cast<size_t>(view)].label; }

// The match is exact, including case: "Bonnet" is found, "bonnet" is not.
std::optional<CameraView> fromName(std::string_view text) {
    for (int i = 0; i < kCount; ++i)
        if (kViews[i].name == text) return static_cast<CameraView>(i);
    return std::nullopt;
}

CameraView stored(kb::PreferenceStore& s) {
    const std::string text = s.getString(kKey);
    // Empty text falls back without the warning given for an unknown name.
    if (text.empty()) return CameraView::NearChase;
    if (auto v = fromName(text)) return *v;
    kb::stored::warnOnce(kKey, text, "names no view", name(CameraView::NearChase));
    return CameraView::NearChase;
}

void store(kb::PreferenceStore& s, CameraView view) { s.setString(kKey, std::string(name(view))); }

}  // namespace camera_view
