/*
 * Writes a whole file through a temporary neighbour that is renamed over the target. The order
 * matters: links are resolved first so the temporary lands in the real file's folder, then the
 * data is written, given the target's permissions, synced and closed before the rename. Every
 * failure up to the rename throws and leaves the target untouched.
 */
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/core/PendingTempFile.h"

namespace kb {

void writeFileAtomically(const std::filesystem::path& link, std::string_view text) {
    // A file reached through a symbolic link is replaced where it lives, and keeps its permissions.
    std::error_code linkError;
    const bool isLink = std::filesystem::symlink_status(link, linkError).type() == std::filesystem::file_type::symlink;
    std::filesystem::path file = link;
    if (isLink) {
        // canonical() needs an existing target, so a dangling link ends in the error below.
        file = std::filesystem::canonical(link, linkError);
        if (linkError) throw std::runtime_error(link.string() + ": cannot follow the link: " + linkError.message());
    }
    auto fail = [&](const std::string& what, int error) {
        throw std::runtime_error(file.string() + ": " + what + (error ? std::string(": ") + std::strerror(error) : ""));
    };
    const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) fail("folder '" + folder.string() + "' does not exist", 0);
    static std::atomic<unsigned> counter{0};
    // Same folder, because a rename cannot cross file systems. Process id and counter keep
    // concurrent writers apart: "a.json" in process 42 first gets ".a.json.tmp-42-0".
    const std::filesystem::path temp = folder / ("." + file.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                                                 "-" + std::to_string(counter.fetch_add(1)));
    // SIGTERM and SIGINT remove it while it is filled; the target is the old file or, once renamed, the new one.
    const PendingTempFile pending(temp);
    // O_EXCL refuses a name that already exists, so a leftover file or link is never written
    // through.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot create temporary file " + temp.string(), errno);
    // Only for use while fd is open; after close() the failure paths unlink and call fail()
    // themselves.
    auto abandon = [&](const std::string& what, int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail(what, error);
    };
    if (pending.takenBySignal()) abandon("the process is ending on a signal", 0);
    size_t done = 0;
    while (done < text.size()) {
        // write() may take fewer bytes than asked, so each round continues after those already
        // written.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("write failed", errno);
        }
        done += static_cast<size_t>(n);
    }
    // Only an existing target passes on its mode; a new file keeps 0644 less the umask.
    if (const auto st = std::filesystem::status(file, ec); !ec && std::filesystem::exists(st))
        ::fchmod(fd, static_cast<mode_t>(st.permissions() & std::filesystem::perms::mask));
    // On disk before the rename: a crash leaves the old file or the whole new one.
    if (::fsync(fd) != 0) abandon("fsync failed", errno);
    if (::close(fd) != 0) {
        // Saved first, since unlink() may overwrite errno.
        const int error = errno;
        ::unlink(temp.c_str());
        fail("close failed", error);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        fail("cannot replace the file", error);
    }
    // Syncing the folder makes the rename itself durable. Its failure is not reported, as the new
    // file is already in place.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace kb
