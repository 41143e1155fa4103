/*
 * Creates a player's track file from the template and supplies the road length that is saved with
 * it. createTrack makes its checks and reads the template before it touches the disk, so a bad
 * name or an unreadable template leaves no folder behind.
 */
#include "editor/TrackFiles.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonFile.h"
#include "engine/editor/SceneWriter.h"
#include "spline/RoadLength.h"

namespace kb::editor {

std::filesystem::path createTrack(const PlayerTracks& tracks, const std::string& name,
                                  const std::filesystem::path& assetRoot) {
    if (!PlayerTracks::isValidName(name))
        throw std::runtime_error("\"" + name + "\" is no track name: a track's name is " + PlayerTracks::kNameRule);
    const std::filesystem::path file = tracks.fileOf(name);
    std::error_code ec;
    // symlink_status looks at the link itself, so even a link that points nowhere counts as a name
    // already taken.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
        throw std::runtime_error(file.string() +
                                 ": a track of that name is there already (open it with `kerbstone edit " +
                                 file.string() + "`)");
    Value scene = parseJsonFile(assetRoot / kNewTrackTemplate);
    scene.set("name", name);
    std::filesystem::create_directories(tracks.folder(), ec);
    if (ec) throw std::runtime_error(tracks.folder().string() + ": cannot make the tracks folder: " + ec.message());
    writeFileAtomically(file, sceneText(scene));
    return file;
}

bool isTrack(const Value& scene) { return scene.isObject() && scene.has("base"); }

Value::Members trackKeys(World& world) {
    // Scaling by ten around the rounding keeps one decimal: 1234.56 becomes 12346 and then 1234.6.
    return {{"length", std::round(static_cast<double>(RoadLength(world)) * 10.0) / 10.0}};
}

}  // namespace kb::editor
