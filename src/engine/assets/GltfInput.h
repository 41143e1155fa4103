#pragma once
// What a glTF file may cost and reach, settled before the glTF parser reads it: its JSON nests no deeper than
// any JSON the program reads, and every buffer or image it names by a file uri lies inside its asset folder
// (data uris are read from the file itself). The parser is held to the same folder as it opens files.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tinygltf {
class TinyGLTF;
}

namespace kb {

// The JSON of a .gltf, or the JSON chunk of a .glb (empty when the container is cut short: the parser says so).
std::string_view gltfJson(std::span<const std::uint8_t> bytes);

// Throws std::runtime_error naming `file`: "FILE: at line L, column C: JSON nested deeper than 256 levels", or
// "FILE: buffers[0].uri \"../x.bin\" leaves the asset folder ROOT" (an absolute uri: "... is an absolute path
// ...").
void checkGltfInput(std::span<const std::uint8_t> bytes, const std::filesystem::path& file,
                    const std::filesystem::path& root);

// Lets `loader` open only files inside `root`, which must outlive the loading (the parser also looks in the
// working folder for a file it misses beside the glTF file).
void keepFilesInside(tinygltf::TinyGLTF& loader, const std::filesystem::path& root);

// Lexically, after `..` and `.` are resolved: `file` is `folder` or lies below it.
bool isInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace kb
