/*
 * Runs qvn as a child process. The constructor forks and execs it with a pipe on standard input,
 * and either two pipes or one pseudo-terminal for its output. ReadSome polls those streams,
 * appending to the outcome's text for each stream and to one combined record. WaitForOutput and
 * Wait both read through ReadSome against one deadline fixed at construction. Running may reap the
 * child early, keeping its status in ended_ for Wait.
 */
#ifndef _WIN32
#include "support/QvnProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace quorvane::testing {

QvnProcess::QvnProcess(std::vector<std::string> args, QvnProcessOptions options)
    : deadline_(std::chrono::steady_clock::now() + options.limit) {
    args.insert(args.begin(), QUORVANE_QVN_PATH);
    std::vector<char*> argv;
    // argv points into the strings of args, which outlive the execv call.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int in[2], out[2] = {-1, -1}, err[2] = {-1, -1};
    if (::pipe(in) != 0) throw std::runtime_error("no pipe for qvn");
    if (options.terminal) {
        // forkpty makes the terminal the child's standard streams and puts its master in out_;
        // err_ stays -1, and the dup2 below still puts the input pipe on standard input.
        child_ = ::forkpty(&out_, nullptr, nullptr, nullptr);
    } else {
        if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("no pipe for qvn");
        child_ = ::fork();
    }
    if (child_ < 0) throw std::runtime_error("qvn cannot be started");
    if (child_ == 0) {
        ::dup2(in[0], STDIN_FILENO);
        if (!options.terminal) ::dup2(out[1], STDOUT_FILENO), ::dup2(err[1], STDERR_FILENO);
        for (const auto& [name, value] : options.environment) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    input_ = in[1];
    if (!options.terminal) {
        ::close(out[1]), ::close(err[1]);
        out_ = out[0], err_ = err[0];
    }
    // Input written after the program has ended must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
}

QvnProcess::~QvnProcess() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    for (const int fd : {input_, out_, err_})
        if (fd >= 0) ::close(fd);
}

void QvnProcess::Write(const std::string& text) {
    if (input_ >= 0) static_cast<void>(::write(input_, text.data(), text.size()));
}

void QvnProcess::CloseInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

void QvnProcess::Signal(int signal) {
    if (child_ > 0) ::kill(child_, signal);
}

bool QvnProcess::Running() {
    if (child_ <= 0) return false;
    int status = 0;
    // Any result other than the child's pid, such as 0 while it runs, counts as running.
    if (::waitpid(child_, &status, WNOHANG) != child_) return true;
    ended_ = status;
    child_ = -1;
    return false;
}

bool QvnProcess::ReadSome(std::chrono::milliseconds wait) {
    pollfd streams[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    // With err_ closed or never opened, only out_ is polled; a closed out_ stays in the array as
    // -1, which poll skips.
    const int count = err_ >= 0 ? 2 : 1;
    if (out_ < 0 && err_ < 0) return false;
    // A timeout or a poll error reads nothing but reports the streams as open.
    if (::poll(streams, static_cast<nfds_t>(count), static_cast<int>(wait.count())) <= 0) return true;
    for (int i = 0; i < count; ++i) {
        if (streams[i].revents == 0 || streams[i].fd < 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
        // A terminal's reader gets EIO once the program has ended.
        if (got <= 0) {
            ::close(streams[i].fd);
            (i == 0 ? out_ : err_) = -1;
            continue;
        }
        (i == 0 ? outcome_.out : outcome_.err).append(buffer, static_cast<std::size_t>(got));
        printedBoth_.append(buffer, static_cast<std::size_t>(got));
    }
    return out_ >= 0 || err_ >= 0;
}

bool QvnProcess::WaitForOutput(const std::string& text) {
    while (printedBoth_.find(text, found_) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline_) return false;
        if (!ReadSome(std::chrono::milliseconds(100))) return printedBoth_.find(text, found_) != std::string::npos;
    }
    // Later calls search after this match, so text printed once is found only once.
    found_ = printedBoth_.find(text, found_) + text.size();
    return true;
}

QvnOutcome QvnProcess::Wait() {
    while (ReadSome(std::chrono::milliseconds(100)))
        if (std::chrono::steady_clock::now() > deadline_) {
            outcome_.timedOut = true;
            Signal(SIGKILL);
            break;
        }
    // Running may already have reaped the child, in which case its kept status is used and no wait
    // is made. A signal's status becomes 128 plus its number: SIGKILL gives 137.
    int status = ended_.value_or(0);
    if (child_ > 0) ::waitpid(child_, &status, 0);
    child_ = -1;
    if (WIFEXITED(status)) outcome_.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) outcome_.status = 128 + WTERMSIG(status);
    return outcome_;
}

QvnOutcome RunQvnProcess(std::vector<std::string> args, QvnProcessOptions options) {
    QvnProcess process(std::move(args), std::move(options));
    // Input is closed first, so a program that reads standard input sees its end instead of
    // waiting.
    process.CloseInput();
    return process.Wait();
}

}  // namespace quorvane::testing
#endif
