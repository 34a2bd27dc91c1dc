// qvn run in the test's own process, for the suites that link the command
// line (tests of the program itself as a process are in HostileInputTest).
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Qvn.h"

namespace quorvane::testing {

// What one run gave: the exit status and everything it printed.
struct QvnRun {
    int status;
    std::string out, err;
};

inline QvnRun Qvn(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunQvn(args, out, err);
    return {status, out.str(), err.str()};
}

// The first line of `text` that contains `part`, or an empty string.
inline std::string LineWith(const std::string& text, std::string_view part) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos) return line;
    return {};
}

}  // namespace quorvane::testing
