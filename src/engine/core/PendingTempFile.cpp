#include "engine/core/PendingTempFile.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace kb {
namespace {

// A slot is free, being filled by a writer, holding a registered name, or taken by a signal's handler (which
// never gives it back: the process is ending).
enum SlotState : int { Free, Filling, Registered, TakenBySignal };

struct Slot {
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};

// As many writes at once as the program makes and more; a write that finds no slot goes on unregistered.
constexpr int kSlots = 32;
Slot g_slots[kSlots];

constexpr int kSignals[] = {SIGTERM, SIGINT};
struct sigaction g_previous[2];

int signalIndex(int sig) { return sig == SIGTERM ? 0 : 1; }

bool isHandler(const struct sigaction& a) {
    return (a.sa_flags & SA_SIGINFO) ? a.sa_sigaction != nullptr : a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN;
}

// Only async-signal-safe calls from here on: atomics, unlink, sigaction, raise.
void removePending() {
    for (Slot& slot : g_slots) {
        int registered = Registered;
        if (slot.state.compare_exchange_strong(registered, TakenBySignal)) ::unlink(slot.path);
    }
}

void onEndingSignal(int sig, siginfo_t* info, void* context) {
    const struct sigaction& previous = g_previous[signalIndex(sig)];
    if (isHandler(previous)) {  // the program's own way to end on it
        if (previous.sa_flags & SA_SIGINFO)
            previous.sa_sigaction(sig, info, context);
        else
            previous.sa_handler(sig);
        return;
    }
    removePending();
    // Ends the process as the signal would have (it is delivered once this handler returns).
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(sig, &byDefault, nullptr);
    ::raise(sig);
}

void installHandlers() {
    for (int sig : kSignals) {
        struct sigaction& previous = g_previous[signalIndex(sig)];
        if (::sigaction(sig, nullptr, &previous) != 0) continue;
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;  // stays ignored
        struct sigaction ours {};
        ours.sa_sigaction = onEndingSignal;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        ::sigaction(sig, &ours, nullptr);
    }
}

}  // namespace

PendingTempFile::PendingTempFile(const std::filesystem::path& path) {
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
    const std::string& name = path.native();
    if (name.size() >= PATH_MAX) return;
    for (int i = 0; i < kSlots; ++i) {
        int free = Free;
        if (!g_slots[i].state.compare_exchange_strong(free, Filling)) continue;
        std::memcpy(g_slots[i].path, name.c_str(), name.size() + 1);
        g_slots[i].state.store(Registered);
        slot_ = i;
        return;
    }
}

PendingTempFile::~PendingTempFile() {
    if (slot_ < 0) return;
    int registered = Registered;
    g_slots[slot_].state.compare_exchange_strong(registered, Free);  // a handler's slot stays taken
}

bool PendingTempFile::takenBySignal() const { return slot_ >= 0 && g_slots[slot_].state.load() == TakenBySignal; }

}  // namespace kb
