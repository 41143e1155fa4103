/*
 * Guards a folder with an exclusive, non-blocking flock on a file inside it. On success the
 * descriptor is left open, since closing it would drop the lock; failures after the open close it
 * and throw.
 */
#include "engine/prefs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace kb::engine {
namespace {

// Reads at most 31 bytes from the start and trims the end, so "4711\n" gives "4711". An empty file
// or failed read gives "", and the refusal then names no process.
std::string holderOf(int fd) {
    char buffer[32] = {};
    const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
    std::string pid(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    return pid;
}

}  // namespace

void lockDataFolder(const std::filesystem::path& folder) {
    static std::mutex mutex;
    static std::set<std::filesystem::path> held;  // folders this process holds; their descriptors stay open
    std::error_code ec;
    // Two spellings of one folder must give one key: a second open would get its own descriptor,
    // and flock would refuse this process its own lock.
    std::filesystem::path key = std::filesystem::weakly_canonical(folder, ec);
    if (ec) key = std::filesystem::absolute(folder);
    std::lock_guard guard(mutex);
    if (held.count(key)) return;

    const std::filesystem::path file = folder / kLockFileName;
    // Never through a link: the game would truncate whatever file it named and write its process id there.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0 && errno == ELOOP)
        throw std::runtime_error("cannot lock the data folder " + folder.string() + ": " + file.string() +
                                 " is a symbolic link; the lock must be a file of the data folder");
    if (fd < 0)
        throw std::runtime_error("cannot lock the data folder " + folder.string() + ": " + file.string() + ": " +
                                 std::strerror(errno));
    if (struct stat st{}; ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("cannot lock the data folder " + folder.string() + ": " + file.string() +
                                 " is not a regular file");
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because pread and close may change errno.
        const int error = errno;
        const std::string pid = holderOf(fd);
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw std::runtime_error("the data folder " + folder.string() + " is in use by another kerbstone" +
                                     (pid.empty() ? std::string() : " (process " + pid + ")") +
                                     "; one game at a time may use a data folder (--data-dir chooses another)");
        throw std::runtime_error("cannot lock the data folder " + folder.string() + ": " + std::strerror(error));
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    // Only the lock's holder may get here, or the holder's pid would be wiped. Without the
    // truncation, "812\n" written over "40975\n" would leave "812\n5\n".
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The pid only makes the message of a refused second game clearer; the lock holds without it.
    }
    // A refused call never gets here, so it can be tried again.
    held.insert(key);
}

}  // namespace kb::engine
