// A command-line run that the user stops (Ctrl-C, SIGTERM, a closed
// terminal) ends at once, but not before it has undone what it would
// otherwise leave behind: its private working folder, a backup of files it
// never replaced. Such clean-ups are registered as StopActions; when the
// signal comes they run on a thread of their own, newest first, while no
// file is halfway into its place, and the process then ends by the same
// signal, as the shell expects.
#pragma once

#include <functional>
#include <shared_mutex>

namespace quorvane {

// Makes the stop signals run the StopActions. Call it first in main(),
// before any thread is started: every thread made later inherits the
// blocked signals, so that only the watcher thread takes them.
void RunStopActionsOnSignals();

// Registered from construction to destruction. An action may not make or
// end a StopAction itself: the list of actions is locked while they run, so
// that would wait forever.
class StopAction {
public:
    explicit StopAction(std::function<void()> action);
    StopAction(const StopAction&) = delete;
    StopAction& operator=(const StopAction&) = delete;
    ~StopAction();

private:
    friend class StopActionList;
    std::function<void()> action_;
    StopAction* older_;
};

// Called when the run is over and has cleaned up after itself: waits for a
// stop in progress to end the process, and keeps a later one from running
// actions of a run that has ended.
void CloseStopHandling();

// Held while a file is written and put in place, so that a stop waits for
// the file to be whole (or not there) before the process ends. Any number
// of writers hold it at once; on the thread that runs the stop actions it
// holds nothing (they may write files themselves).
[[nodiscard]] std::shared_lock<std::shared_mutex> DeferStop();

}  // namespace quorvane
