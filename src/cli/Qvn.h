// The qvn command line: argument parsing and the commands, apart from main()
// so that tests can drive it with their own streams.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace quorvane {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // something could not be read or written
inline constexpr int kExitUsage = 2;

// `args` are the arguments after the program name, in UTF-8.
int RunQvn(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace quorvane
