// An atomic write ended by SIGTERM or SIGINT: a child process rewrites a file over and over, the test signals it
// while a temporary file is there, and then looks at what the child left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

const std::string kOld = "the old file\n";
const std::string& newText() {
    static const std::string text(16 << 20, 'n');  // long enough to be caught while it is written
    return text;
}

std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) names.push_back(e.path().string());
    return names;
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

volatile sig_atomic_t g_quit = 0;

// Starts a child that rewrites `target` until it is told to quit (by its own handler, when it has one).
pid_t rewriter(const fs::path& target, bool ownHandler) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (ownHandler) {
        struct sigaction quit {};
        quit.sa_handler = [](int) { g_quit = 1; };
        sigemptyset(&quit.sa_mask);
        ::sigaction(SIGTERM, &quit, nullptr);
        ::sigaction(SIGINT, &quit, nullptr);
    } else {
        // A test run started in the background may ignore them; the ending handler this process may already
        // have (an earlier write of the tests) is kept.
        for (int sig : {SIGTERM, SIGINT}) {
            struct sigaction now {};
            ::sigaction(sig, nullptr, &now);
            if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) ::signal(sig, SIG_DFL);
        }
    }
    try {
        while (!g_quit) kb::writeFileAtomically(target, newText());
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(7);
}

// Signals the child once one of its temporary files exists; its status.
int signalWhileWriting(pid_t child, const fs::path& folder, int sig) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (leftovers(folder).empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_FALSE(leftovers(folder).empty()) << "the child never wrote";
    ::kill(child, sig);
    int status = 0;
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > patience) {
            ADD_FAILURE() << "the child did not end on the signal";
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status;
}

}  // namespace

TEST(AtomicFile, AnEndingSignalRemovesTheTemporaryFileAndKeepsTheOldOrTheNew) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        kb::test::TempDir dir;
        const fs::path target = dir.write("t.gltf", kOld);
        const int status = signalWhileWriting(rewriter(target, false), dir.path(), sig);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);  // it still ends as the signal ends it
        EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
        const std::string left = contents(target);
        EXPECT_TRUE(left == kOld || left == newText()) << left.size() << " bytes, neither file";
    }
}

TEST(AtomicFile, AProgramsOwnHandlerRunsAndTheWriteFinishes) {
    kb::test::TempDir dir;
    const fs::path target = dir.write("t.gltf", kOld);
    const int status = signalWhileWriting(rewriter(target, true), dir.path(), SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(contents(target), newText());
}
