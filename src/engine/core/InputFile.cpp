/*
 * Reads a whole file into memory under three conditions: it lies in the given folder, is a regular
 * file and stays within its kind's size limit. With a folder, both paths are resolved first and
 * compared, and the resolved path is what gets opened. The type and size are then taken from the
 * open descriptor, not from the path, so they describe the very file that is read. Each refusal
 * leaves as an InputFileError naming the path the caller gave.
 */
#include "engine/core/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kb {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1024 * 1024;

// The path with every symbolic link followed, or empty when it does not resolve (errno says why).
fs::path realPath(const fs::path& p) {
    // With a null buffer realpath allocates the result by malloc, so it must be released with
    // free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(p.c_str(), nullptr), &std::free);
    return real ? fs::path(real.get()) : fs::path();
}

bool within(const fs::path& file, const fs::path& folder) {
    const std::string f = file.string(), d = folder.string();
    if (d == "/") return true;
    // The slash after the folder's name matters: "/data/levels2/a" begins with "/data/levels" but
    // has '2' at that place and is outside. The folder itself does not count as within.
    return f.size() > d.size() && f.compare(0, d.size(), d) == 0 && f[d.size()] == '/';
}

[[noreturn]] void refuse(const fs::path& file, const std::string& detail, bool missing = false) {
    throw InputFileError(file.string(), detail, missing);
}

[[noreturn]] void openFailed(const fs::path& file, int error) {
    if (error == ENOENT || error == ENOTDIR) refuse(file, "no such file", true);
    if (error == ELOOP) refuse(file, "is a symbolic link that leads nowhere or loops");
    refuse(file, std::string("cannot open the file: ") + std::strerror(error));
}

// Closes the descriptor on each way out, including the exceptions thrown by checkOpened and the
// read loop.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

void checkOpened(const fs::path& file, int fd, InputKind kind) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) refuse(file, std::string("cannot read the file: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) refuse(file, "is a folder, not a file");
    if (!S_ISREG(st.st_mode)) refuse(file, "is not a regular file (a device, a pipe or a socket)");
    const InputKindLimit limit = limitOf(kind);
    if (static_cast<std::uint64_t>(st.st_size) > limit.maxBytes)
        refuse(file, "is " + std::to_string(st.st_size) + " bytes; " + limit.noun + " may hold at most " +
                         std::to_string(limit.maxBytes));
}

}  // namespace

InputKindLimit limitOf(InputKind kind) {
    switch (kind) {
        case InputKind::Scene: return {"a scene file", 256 * kMiB};
        case InputKind::Template: return {"a template file", 16 * kMiB};
        case InputKind::BuildList: return {"the build list", 1 * kMiB};
        case InputKind::Mesh: return {"a mesh file", 256 * kMiB};
        case InputKind::MeshData: return {"a file a mesh names", 256 * kMiB};
        case InputKind::Texture: return {"a texture file", 64 * kMiB};
        case InputKind::Sound: return {"a sound file", 64 * kMiB};
        case InputKind::ScriptedInput: return {"a scripted input file", 64 * kMiB};
    }
    return {"a file", 16 * kMiB};
}

fs::path leadsOutside(const fs::path& file, const fs::path& folder) {
    const fs::path real = realPath(file);
    if (real.empty()) return {};
    const fs::path home = realPath(folder.empty() ? fs::path(".") : folder);
    // An empty result also covers a folder that does not resolve, so it alone does not prove that
    // the file is inside.
    return home.empty() || within(real, home) ? fs::path() : real;
}

std::string readInputFile(const fs::path& file, InputKind kind, const fs::path& folder) {
    fs::path target = file;
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;  // a pipe must not block the open
    if (!folder.empty()) {
        target = realPath(file);
        if (target.empty()) openFailed(file, errno);
        const fs::path home = realPath(folder);
        if (home.empty()) openFailed(folder, errno);
        if (!within(target, home))
            refuse(file,
                   "leads outside its folder " + folder.string() + " (a symbolic link to " + target.string() + ")");
        flags |= O_NOFOLLOW;  // resolved: a link found here now was swapped in
    }
    Fd in{::open(target.c_str(), flags)};
    if (in.fd < 0) openFailed(file, errno);
    checkOpened(file, in.fd, kind);
    const std::uint64_t most = limitOf(kind).maxBytes;
    std::string bytes;
    char chunk[65536];
    while (true) {
        const ssize_t n = ::read(in.fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            // A signal cut the read short before it gave any data, so it is simply tried again.
            if (errno == EINTR) continue;
            refuse(file, std::string("cannot read the file: ") + std::strerror(errno));
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
        // The file may grow after fstat, so the limit is checked again per chunk. The text passes
        // it by at most one chunk: for the build list 1048576 + 65536 bytes.
        if (bytes.size() > most) refuse(file, std::string("grew past the most ") + limitOf(kind).noun + " may hold");
    }
    return bytes;
}

}  // namespace kb
