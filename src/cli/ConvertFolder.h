// qvn unwrap DIR -o OUT and qvn wrap OUT -o DIR: the folder conversions of
// TextureFolders.h, worded on the command line.
#pragma once

#include <filesystem>
#include <ostream>

#include "generate/TextureFolders.h"

namespace quorvane {

// Unwraps every container under `containers` into the same tree under
// `pictures`. Prints one line per kind, what was left out of the client's
// files, and the count refused; each refusal is a line on `err`. Returns the
// exit status.
int UnwrapFolder(const std::filesystem::path& containers, const std::filesystem::path& pictures,
                 const UnwrapFolderOptions& options, std::ostream& out, std::ostream& err);

// Wraps every picture file under `pictures` back into the containers under
// `containers`. Prints each container written and one line per kind, and
// where the backups are; returns the exit status.
int WrapFolder(const std::filesystem::path& pictures, const std::filesystem::path& containers,
               const WrapFolderOptions& options, std::ostream& out, std::ostream& err);

}  // namespace quorvane
