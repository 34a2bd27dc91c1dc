#include "platform/StartProgram.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/FileSystem.h"

extern char** environ;

namespace quorvane {

void StartProgramOn(const std::filesystem::path& file, const std::optional<std::string>& program) {
    std::string name = program.value_or("xdg-open"), path = file.string();
    char* argv[] = {name.data(), path.data(), nullptr};
    pid_t child = 0;
    if (const int error = ::posix_spawnp(&child, name.c_str(), nullptr, nullptr, argv, environ); error != 0)
        throw FileError(std::filesystem::path(name), std::string("cannot be started: ") + std::strerror(error));
    // A program that ends at once with a failure (xdg-open with no desktop)
    // is said; one that goes on is left to run.
    for (int i = 0; i < 20; ++i) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
            throw FileError(std::filesystem::path(name), "ended at once with a failure (status " +
                                                             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
        }
        if (ended < 0 && errno != EINTR) return;
        ::usleep(10'000);
    }
}

}  // namespace quorvane
