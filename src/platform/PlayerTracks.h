#pragma once
// The player's own tracks: scene files in the data folder's tracks/ (what `kerbstone edit --new NAME` makes),
// each playing on the level base of the assets ("base" in the file). The level choice lists them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

class PlayerTracks {
public:
    explicit PlayerTracks(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& folder() const { return folder_; }

    struct Track {
        std::string name;  // the file's name without ".json"
        std::filesystem::path file;
        float lengthMetres = 0.0f;  // the road's length as the editor last saved it; 0 when the file does not say
    };
    // The tracks, by name. A file that cannot be read as a scene is left out, with a warning naming it.
    std::vector<Track> list() const;

    // A track's name: 1 to 64 letters, digits, spaces, '-' and '_', not starting with a space (it names a file in
    // the folder, and nothing else).
    static bool isValidName(std::string_view name);
    static constexpr const char* kNameRule = "1 to 64 letters, digits, spaces, '-' or '_', not starting with a space";
    // The file a track of this name is kept in (the name must be valid).
    std::filesystem::path fileOf(std::string_view name) const;

private:
    std::filesystem::path folder_;
};

}  // namespace kb
