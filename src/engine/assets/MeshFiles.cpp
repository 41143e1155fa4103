#include "engine/assets/MeshFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/assets/GltfMesh.h"
#include "engine/assets/ObjMesh.h"

namespace kb {
namespace {

enum class Format { Obj, Gltf, Glb };

Format formatOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".obj") return Format::Obj;
    if (ext == ".gltf") return Format::Gltf;
    if (ext == ".glb") return Format::Glb;
    throw std::runtime_error(path.string() + ": unknown mesh file type '" + path.extension().string() +
                             "'; expected .obj, .gltf or .glb");
}

[[noreturn]] void systemFail(const std::filesystem::path& path, const std::string& what, int error) {
    throw std::runtime_error(path.string() + ": " + what + ": " + std::strerror(error));
}

void writeAtomically(const std::filesystem::path& path, const char* data, std::size_t size) {
    const std::filesystem::path folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        throw std::runtime_error(path.string() + ": folder '" + folder.string() + "' does not exist");
    }
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path temp =
        folder / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                  std::to_string(counter.fetch_add(1)));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) systemFail(path, "cannot create temporary file " + temp.string(), errno);

    auto abandon = [&](const std::string& what, int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        systemFail(path, what, error);
    };
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("write failed", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    // On disk before the rename, so a crash leaves the old file or the complete new one.
    if (::fsync(fd) != 0) abandon("fsync failed", errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        systemFail(path, "close failed", error);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        systemFail(path, "cannot replace the file", error);
    }
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);  // the rename itself; failing here loses nothing already written
        ::close(dir);
    }
}

}  // namespace

MeshPtr loadMesh(const std::filesystem::path& path) {
    const Format format = formatOf(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw std::runtime_error(path.string() + ": no such mesh file");
    }
    return format == Format::Obj ? loadObj(path) : loadGltf(path);
}

void saveMesh(const Mesh& mesh, const std::filesystem::path& path) {
    const Format format = formatOf(path);
    std::string bytes;
    try {
        if (format == Format::Obj) {
            std::ostringstream out;
            writeObj(mesh, out);
            bytes = std::move(out).str();
        } else {
            const auto encoded = encodeGltf(mesh, format == Format::Glb);
            bytes.assign(encoded.begin(), encoded.end());
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
    writeAtomically(path, bytes.data(), bytes.size());
}

}  // namespace kb
