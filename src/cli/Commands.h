// The qvn commands that live in units of their own; each takes the arguments
// after its name and returns the exit status. Usage errors are thrown as
// UsageError.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace quorvane {

int CheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace quorvane
