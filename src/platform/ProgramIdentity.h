// Who the program is, for every layer that names it: the maker's address
// and the title line of the main window and of the program's message boxes.
#pragma once

#include <string_view>

// The maker's web address, as the program shows it and links to it.
#define QUORVANE_MAKER_ADDRESS "www.tarnwick.example"

namespace quorvane {

inline constexpr std::string_view kProgramTitle =
    "Quorvane - interfaces for MU Online 0.97d to Season 6 - by TARNWICK - " QUORVANE_MAKER_ADDRESS;

}  // namespace quorvane
