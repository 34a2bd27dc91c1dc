// What a command-line run knows of the console it writes to.
#pragma once

namespace quorvane {

// Whether standard error goes to a terminal (for progress lines).
bool StandardErrorIsTerminal();

}  // namespace quorvane
