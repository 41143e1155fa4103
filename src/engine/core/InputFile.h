#pragma once
// The one way the program reads a file it takes from outside: scenes, templates, the build list, meshes and
// the files they name, textures, sounds and scripted input. A file is opened without following a symbolic link
// out of the folder it must lie in, must be a regular file (not a folder, a device or a pipe) and may hold at
// most a limit of bytes that depends on its kind, so that no file can make a reader hang or take all memory.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kb {

enum class InputKind { Scene, Template, BuildList, Mesh, MeshData, Texture, Sound, ScriptedInput };

struct InputKindLimit {
    const char* noun;        // "a mesh file"
    std::uint64_t maxBytes;  // a file above this is refused before it is read
};
InputKindLimit limitOf(InputKind kind);

// A file that cannot be read as an input: what() is "FILE: DETAIL"; missing() tells a file that is not there
// (callers say that in their own words) from one that is there and refused.
class InputFileError : public std::runtime_error {
public:
    InputFileError(const std::string& file, std::string detail, bool missing)
        : std::runtime_error(file + ": " + detail), detail_(std::move(detail)), missing_(missing) {}
    const std::string& detail() const { return detail_; }
    bool missing() const { return missing_; }

private:
    std::string detail_;
    bool missing_;
};

// The whole file. With `folder` set, the file must lie in it once symbolic links are followed: it is resolved
// (realpath), opened with O_NOFOLLOW and checked with fstat after opening, so a link swapped in between is
// caught too. Throws InputFileError.
std::string readInputFile(const std::filesystem::path& file, InputKind kind, const std::filesystem::path& folder = {});

// Where `file` leads once symbolic links are followed, when that lies outside `folder`; empty when it lies
// inside or does not exist (a reader says so).
std::filesystem::path leadsOutside(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace kb
