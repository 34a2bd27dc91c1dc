// qvn run in the test's own process, for the suites that link the command
// line (tests of the program itself as a process are in HostileInputTest).
#pragma once

#include <sstream>
#include <string>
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

}  // namespace quorvane::testing
