/*
 * Runs the kerbstone program in a forked child and collects what it prints, through a pipe when
 * the caller waits for the end or into a file when it carries on. Both ways redirect the output
 * before the child turns into the program.
 */
#include "tests/support/KerbstoneProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kb::test {
namespace {

// In the child: becomes the program (exit status 121 when it cannot).
[[noreturn]] void execKerbstone(const std::vector<std::string>& args) {
    // execv wants writable, null-terminated strings, so the pointers go into this copy, which must
    // outlive the call.
    std::vector<std::string> copy = args;
    std::string exe = KB_KERBSTONE_EXE;
    std::vector<char*> argv{exe.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(121);
}

}  // namespace

ProgramRun runKerbstone(const std::vector<std::string>& args, bool asNobody) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        // Group first: without root the group could no longer be changed.
        if (asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(120);
        execKerbstone(args);
    }
    // While the parent holds a write end, the read loop would never see the end of the output.
    close(fds[1]);
    ProgramRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return run;
}

pid_t startKerbstone(const std::vector<std::string>& args, const std::filesystem::path& output) {
    const pid_t child = fork();
    // The parent returns here with the pid, or -1 when fork failed; waiting for the child is left
    // to the caller.
    if (child != 0) return child;
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    execKerbstone(args);
}

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace kb::test
