/*
 * Writes a chosen view to the store, passes it to a VehicleCamera if the world has one, and
 * recolours the option pictures. The colours are read back from the store, so refresh gives the
 * same result after a choice as on the first frame.
 */
#include "game/CameraSettings.h"

#include <string>

#include "platform/Log.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"
#include "vehicle/CameraView.h"
#include "vehicle/VehicleCamera.h"

namespace {
const kb::Color kChosen{0.98f, 0.72f, 0.12f, 1};
const kb::Color kOther{0.3f, 0.32f, 0.38f, 0.92f};
}  // namespace

void CameraSettings::Choose(int view) {
    // Checked before the cast, so no number outside the enum's views reaches the store or the
    // camera.
    if (view < 0 || view >= camera_view::kCount) {
        kb::log::warning("\"" + gameObject().name() + "\": CameraSettings has no view " + std::to_string(view));
        return;
    }
    const auto chosen = static_cast<CameraView>(view);
    camera_view::store(ProgressKeys::store(world()), chosen);
    if (VehicleCamera* camera = world().findFirst<VehicleCamera>()) camera->showView(chosen);
    refresh();
}

void CameraSettings::refresh() {
    const CameraView stored = camera_view::stored(ProgressKeys::store(world()));
    for (size_t i = 0; i < options.size(); ++i)
        if (kb::Image* image = options[i].get())
            image->color = static_cast<int>(i) == static_cast<int>(stored) ? kChosen : kOther;
}

void CameraSettings::describe(kb::TypeBuilder<CameraSettings>& t) {
    t.field("options", &CameraSettings::options).method("Choose", &CameraSettings::Choose);
}
