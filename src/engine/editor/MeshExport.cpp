/*
 * Builds a legal file name, creates the folder and hands the mesh to saveMesh, in that order, so a
 * refused name leaves nothing behind on disk.
 */
#include "engine/editor/MeshExport.h"

#include <system_error>

#include "engine/assets/MeshFiles.h"
#include "platform/System.h"

namespace kb::editor {

std::filesystem::path exportMesh(const Mesh& mesh, const std::filesystem::path& folder, std::string_view fileName,
                                 std::string_view extension) {
    if (fileName.empty())
        throw std::invalid_argument("mesh export into " + folder.string() + ": the file name is empty");
    std::string file(fileName);
    // With "/" among the characters, "a/b" and ".obj" become "a_b.obj" in the folder itself.
    for (const char bad : system::invalidFileNameChars())
        for (char& c : file)
            if (c == bad) c = '_';
    file += extension;
    // After the replacement the name has no separator; "." and ".." are the only names that still leave the folder.
    if (file == "." || file == "..")
        throw std::invalid_argument("mesh export into " + folder.string() + ": \"" + file + "\" is not a file name");
    const std::filesystem::path path = folder / file;
    std::error_code ec;
    // A folder that already exists is no error here; the error code lets a real failure be
    // reported with both paths.
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error(path.string() + ": cannot create folder " + folder.string() + ": " + ec.message());
    saveMesh(mesh, path);
    return path;
}

}  // namespace kb::editor
