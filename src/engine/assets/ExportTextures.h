#pragma once
// Texture images as the mesh writers carry them: read whole, told apart by content, and named for the side
// files written beside a .gltf or .obj.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kb {

// A file the writers put in the folder of the file they write.
struct MeshSideFile {
    std::string name;  // a file name, never a path
    std::vector<std::uint8_t> bytes;
};

struct TextureImage {
    std::vector<std::uint8_t> bytes;
    std::string mimeType;  // "image/png" or "image/jpeg"
};

// The image's bytes; false (with one warning naming the file) when it cannot be read or is neither PNG nor
// JPEG: the game draws such a surface untextured, and so does the export.
bool readTextureImage(const std::filesystem::path& file, TextureImage& image);

// "<stem>_<file name>" (just the file name when `stem` is empty), with a number added before the extension
// while the name is among `taken`: exports that share a folder keep their images apart.
std::string sideFileName(const std::string& stem, const std::filesystem::path& texture,
                         const std::vector<MeshSideFile>& taken);

}  // namespace kb
