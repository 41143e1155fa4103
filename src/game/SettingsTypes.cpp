// Registers the settings screen and its sections by the names that scene files use.
#include "game/AudioSettings.h"
#include "game/ControlSettings.h"
#include "game/DisplaySettings.h"
#include "game/GameSettings.h"
#include "game/QualitySettings.h"
#include "game/SoundLevels.h"
#include "platform/TypeRegistry.h"

namespace {
void registerSettingsTypes(kb::TypeRegistry& r) {
    r.add<GameSettings>("GameSettings");
    r.add<AudioSettings>("AudioSettings");
    r.add<ControlSettings>("ControlSettings");
    r.add<DisplaySettings>("DisplaySettings");
    r.add<QualitySettings>("QualitySettings");
    r.add<MusicTrack>("MusicTrack");
}
}  // namespace
KB_REGISTER_TYPES(registerSettingsTypes)
