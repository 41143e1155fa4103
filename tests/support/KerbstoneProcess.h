#pragma once
// The kerbstone program as a child process, for tests of the program as a whole, and reading files back.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kb::test {

struct ProgramRun {
    bool exited = false;
    int status = -1;     // exit status, or the signal that ended it
    std::string output;  // stdout and stderr together
};

// Runs the program with `args` to its end; `asNobody` drops root first, so that file permissions apply.
ProgramRun runKerbstone(const std::vector<std::string>& args, bool asNobody = false);
// Starts the program in the background with stdout and stderr going to `output`; gives the child's pid.
pid_t startKerbstone(const std::vector<std::string>& args, const std::filesystem::path& output);

// The bytes of a file (empty when it cannot be read).
std::string readBytes(const std::filesystem::path& file);

}  // namespace kb::test
