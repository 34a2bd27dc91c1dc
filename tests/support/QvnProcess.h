// The real qvn program run from a test as its own process: its arguments,
// its environment, a time limit that only a hang reaches, signals, and its
// output on pipes or on a pseudo-terminal. The one place the tests start it.
#pragma once
#ifndef _WIN32

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvane::testing {

struct QvnProcessOptions {
    // Variables set (a value) or taken out (nothing) of the program's environment.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // Standard output and error on one pseudo-terminal instead of two pipes.
    bool terminal = false;
    // Killed after this long: a generous limit that only a hang reaches.
    std::chrono::seconds limit{120};
};

inline QvnProcessOptions Within(std::chrono::seconds limit) {
    QvnProcessOptions options;
    options.limit = limit;
    return options;
}

struct QvnOutcome {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out, err;  // on a terminal, everything is in `out`
    bool timedOut = false;
};

class QvnProcess {
public:
    // Starts qvn with `args`; standard input is a pipe the test writes to.
    explicit QvnProcess(std::vector<std::string> args, QvnProcessOptions options = {});
    QvnProcess(const QvnProcess&) = delete;
    QvnProcess& operator=(const QvnProcess&) = delete;
    ~QvnProcess();  // a program still running is killed

    pid_t Pid() const { return child_; }
    // Whether it is still running (an ended program is reaped, its status kept).
    bool Running();
    void Write(const std::string& text);
    void CloseInput();
    void Signal(int signal);

    // Reads until `text` has been printed (on either stream) after what an
    // earlier call found; false when the program ended or hung first.
    bool WaitForOutput(const std::string& text);
    // Reads everything until the program ends.
    QvnOutcome Wait();
    // What it has printed so far.
    const std::string& Printed() const { return printedBoth_; }

private:
    // Reads what is there within `wait`; false once both streams are closed.
    bool ReadSome(std::chrono::milliseconds wait);

    pid_t child_ = -1;
    std::optional<int> ended_;  // the wait status of a program reaped by Running()
    int input_ = -1, out_ = -1, err_ = -1;
    std::chrono::steady_clock::time_point deadline_;
    QvnOutcome outcome_;
    std::string printedBoth_;
    std::size_t found_ = 0;
};

// Runs qvn to its end.
QvnOutcome RunQvnProcess(std::vector<std::string> args, QvnProcessOptions options = {});

}  // namespace quorvane::testing

#endif
