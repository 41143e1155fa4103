#pragma once
// The temporary files that atomic writes are filling. A SIGTERM or SIGINT that would end the process removes
// them first (its handler does only what a handler may: unlink the registered names), then the signal ends the
// process as it would have. Where the program had a handler of its own for the signal (the window quits
// gracefully on one), that handler runs instead and the write finishes or cleans up after itself.
#include <filesystem>

namespace kb {

class PendingTempFile {
public:
    // Registers `path` (before the file is created); the handlers are installed with the first one.
    explicit PendingTempFile(const std::filesystem::path& path);
    ~PendingTempFile();
    PendingTempFile(const PendingTempFile&) = delete;
    PendingTempFile& operator=(const PendingTempFile&) = delete;

    // A signal's handler took the file to remove it: the process is ending, and the write must not go on
    // (a file created after the handler's unlink would be left behind).
    bool takenBySignal() const;

private:
    int slot_ = -1;  // -1: not registered (every slot in use, or a path too long to hold)
};

}  // namespace kb
