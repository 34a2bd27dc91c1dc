#include "platform/StopSignals.h"

#include <mutex>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace quorvane {
namespace {

// Never destroyed: the process may end with the gate closed by
// CloseStopHandling, or with the watcher thread still waiting.
std::shared_mutex& StopGate() {
    static auto* const gate = new std::shared_mutex;
    return *gate;
}

std::mutex& RegistryLock() {
    static auto* const lock = new std::mutex;
    return *lock;
}

StopAction*& NewestAction() {
    static StopAction* newest = nullptr;
    return newest;
}

thread_local bool runningStopActions = false;

}  // namespace

StopAction::StopAction(std::function<void()> action) : action_(std::move(action)) {
    const std::lock_guard registry(RegistryLock());
    older_ = NewestAction();
    NewestAction() = this;
}

StopAction::~StopAction() {
    // While a stop runs the actions, this waits for the process to end.
    const std::lock_guard registry(RegistryLock());
    for (StopAction** link = &NewestAction(); *link; link = &(*link)->older_)
        if (*link == this) {
            *link = older_;
            break;
        }
}

std::shared_lock<std::shared_mutex> DeferStop() {
    if (runningStopActions) return {};
    return std::shared_lock(StopGate());
}

void CloseStopHandling() { StopGate().lock(); }

class StopActionList {
public:
    // Waits until no file is being put in place, then runs every action; the
    // gate stays closed, so no file is begun before the process ends.
    static void RunAll() {
        StopGate().lock();
        runningStopActions = true;
        const std::lock_guard registry(RegistryLock());
        for (StopAction* action = NewestAction(); action; action = action->older_) {
            try {
                action->action_();
            } catch (...) {  // a clean-up that fails must not keep the others from running
            }
        }
    }
};

#ifdef _WIN32

namespace {

BOOL WINAPI OnConsoleStop(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    StopActionList::RunAll();
    ExitProcess(STATUS_CONTROL_C_EXIT);
    return TRUE;
}

}  // namespace

void RunStopActionsOnSignals() { SetConsoleCtrlHandler(OnConsoleStop, TRUE); }

#else

void RunStopActionsOnSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread([stops] {
        int signal = 0;
        while (sigwait(&stops, &signal) != 0) {
        }
        StopActionList::RunAll();
        // Ended by the signal itself, so that a shell or a script sees how.
        ::signal(signal, SIG_DFL);
        sigset_t taken;
        sigemptyset(&taken);
        sigaddset(&taken, signal);
        pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
        raise(signal);
        _exit(128 + signal);
    }).detach();
}

#endif

}  // namespace quorvane
