/*
 * Finds the player's tracks by scanning one folder for JSON scene files. A file is listed only
 * when its name is valid and its content parses as an object with "objects"; one with bad content
 * is logged and skipped, so it cannot hide the others.
 */
#include "platform/PlayerTracks.h"

#include <algorithm>

#include "engine/core/JsonFile.h"
#include "platform/FieldCodec.h"
#include "platform/Log.h"

namespace kb {

bool PlayerTracks::isValidName(std::string_view name) {
    // Dots and slashes are not among the allowed characters, so a valid name cannot make fileOf
    // point to another folder.
    if (name.empty() || name.size() > 64 || name.front() == ' ') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
               c == '_';
    });
}

std::filesystem::path PlayerTracks::fileOf(std::string_view name) const {
    return folder_ / (std::string(name) + ".json");
}

std::vector<PlayerTracks::Track> PlayerTracks::list() const {
    std::vector<Track> out;
    std::error_code ec;
    // A folder that does not exist yet gives an empty list, not an error.
    if (!std::filesystem::is_directory(folder_, ec)) return out;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::filesystem::path& file = entry.path();
        // For "my.track.json" the stem is "my.track", whose dot makes the name invalid.
        const std::string name = file.stem().string();
        // Only plain files with a track's name: a link or a stray file is not the player's track.
        if (file.extension() != ".json" || !isValidName(name) || !entry.is_regular_file(ec) || entry.is_symlink(ec))
            continue;
        Track t{name, file, 0.0f};
        try {
            const Value scene = parseJsonFile(file);
            if (!scene.isObject() || !scene.find("objects")) throw SceneFileError(file.string(), "$", "not a scene");
            // A length that is absent, not a number or not positive leaves 0.
            if (const Value* length = scene.find("length"); length && length->isNumber() && length->asNumber() > 0)
                t.lengthMetres = static_cast<float>(length->asNumber());
        } catch (const std::exception& e) {
            log::warning(std::string("Not listed as a track: ") + e.what());
            continue;
        }
        out.push_back(std::move(t));
    }
    // The order is by bytes, so "Zoo" comes before "alpha".
    std::sort(out.begin(), out.end(), [](const Track& a, const Track& b) { return a.name < b.name; });
    return out;
}

}  // namespace kb
