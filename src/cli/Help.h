// What qvn says about itself: the overview (qvn --help) and each command's
// usage (qvn COMMAND --help, qvn help COMMAND).
#pragma once

#include <optional>
#include <string_view>

namespace quorvane {

extern const std::string_view kQvnOverview;

// The usage of `command`, or nothing when there is no such command.
std::optional<std::string_view> CommandHelp(std::string_view command);

}  // namespace quorvane
