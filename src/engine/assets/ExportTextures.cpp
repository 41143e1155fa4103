/*
 * Loads a texture for a mesh export and picks the file name it gets beside the exported mesh. The
 * image type is told from the first bytes, not from the extension, and a texture that cannot be
 * used costs a warning, not the export.
 */
#include "engine/assets/ExportTextures.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/InputFile.h"
#include "platform/Log.h"

namespace kb {

// `image` is written only once the type is known, so a false return leaves it as the caller passed
// it.
bool readTextureImage(const std::filesystem::path& file, TextureImage& image) {
    std::vector<std::uint8_t> bytes;
    try {
        const std::string read = readInputFile(file, InputKind::Texture);
        bytes.assign(read.begin(), read.end());
    } catch (const InputFileError& e) {
        log::warning(file.string() + ": " + (e.missing() ? std::string("cannot read the texture") : e.detail()) +
                     "; exporting the surface without it");
        return false;
    }
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), png, 8) == 0) {
        image.mimeType = "image/png";
    } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        image.mimeType = "image/jpeg";
    } else {
        log::warning(file.string() + ": not a PNG or JPEG texture; exporting the surface without it");
        return false;
    }
    image.bytes = std::move(bytes);
    return true;
}

std::string sideFileName(const std::string& stem, const std::filesystem::path& texture,
                         const std::vector<MeshSideFile>& taken) {
    const std::string base = (stem.empty() ? std::string() : stem + "_") + texture.stem().string();
    const std::string extension = texture.extension().string();
    std::string name = base + extension;
    auto used = [&] { return std::any_of(taken.begin(), taken.end(), [&](auto& f) { return f.name == name; }); };
    // Numbering starts at 2: with stem "car", texture "wood.png" and "car_wood.png" already taken,
    // the result is "car_wood_2.png". The caller has to add each name to `taken` before asking for
    // the next.
    for (int k = 2; used(); ++k) name = base + "_" + std::to_string(k) + extension;
    return name;
}

}  // namespace kb
