#pragma once
// The player's choice of view in a level: near chase, far chase or the bonnet. It is kept in the preference store
// ("Camera_View": "NearChase", "FarChase" or "Bonnet"), chosen in the settings or by the view switch, and every
// level starts in it. A stored text that names no view reads as the near chase, with one warning.
#include <optional>
#include <string_view>

namespace kb {
class PreferenceStore;
}

enum class CameraView { NearChase, FarChase, Bonnet, Count };

namespace camera_view {

constexpr const char* kKey = "Camera_View";
constexpr int kCount = static_cast<int>(CameraView::Count);

std::string_view name(CameraView view);   // "NearChase": the stored text
std::string_view label(CameraView view);  // "Near chase": what the settings show
std::optional<CameraView> fromName(std::string_view name);

CameraView stored(kb::PreferenceStore& store);
void store(kb::PreferenceStore& store, CameraView view);

}  // namespace camera_view
