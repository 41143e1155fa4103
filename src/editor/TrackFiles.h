#pragma once
// A player's own track files: a new one from the assets' template (ground, a default road, the start and the
// finish on the level base), and the length of its roads that the file keeps for the level choice's list.
#include <filesystem>
#include <string>

#include "platform/PlayerTracks.h"
#include "platform/Value.h"
#include "platform/World.h"

namespace kb::editor {

// Where the template of a new track lies under the assets.
inline constexpr const char* kNewTrackTemplate = "tracks/new_track.json";

// Writes a new track named `name` into `tracks`' folder (made when missing) from the template under `assetRoot`
// and returns its file. Throws std::runtime_error with the reason (a name that is no track name, a track of that
// name already there, a folder that cannot be written); nothing is written then.
std::filesystem::path createTrack(const PlayerTracks& tracks, const std::string& name,
                                  const std::filesystem::path& assetRoot);

// Whether a scene file's value is a player's track (it plays on a base).
bool isTrack(const Value& scene);

// The top-level keys a track's save sets: its roads' length in metres, to a tenth.
Value::Members trackKeys(World& world);

}  // namespace kb::editor
