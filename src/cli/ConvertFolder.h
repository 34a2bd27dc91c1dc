// qvn unwrap DIR -o OUT and qvn wrap OUT -o DIR: every container of a client
// folder into a tree of picture files and back. The tree mirrors the folder
// (the same subfolders and names, the extension of the picture inside), so
// that after editing some pictures, wrapping the tree back replaces exactly
// the containers whose pictures changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "generate/TextureContainer.h"
#include "generate/TextureConversion.h"

namespace quorvane {

// The picture file of one container, as unwrap writes it: `container` is the
// file's name (its extension tells the kind), `bytes` its content. Throws
// std::invalid_argument or PictureError when there is none to take.
using UnwrapOne = std::function<Converted(const std::filesystem::path& container, std::span<const std::uint8_t> bytes)>;

struct UnwrapFolderOptions {
    bool png = false;    // every picture as a PNG
    bool force = false;  // replace picture files that exist
};

// Unwraps every container under `containers` (recursively, any letter case
// of .ozj, .ozt, .ozb, .ozp; backups left out) into the same tree under
// `pictures`, which may not lie inside it. A picture takes its container's
// name with the picture's extension, or, where containers of two kinds share
// a name, the container's whole name with it ("a.ozt.png"), so that each
// leads back to its own. Prints one line per kind, what was left out of the
// client's files, and the count refused; each refusal is a line on `err`.
// Returns the exit status.
int UnwrapFolder(const std::filesystem::path& containers, const std::filesystem::path& pictures,
                 const UnwrapFolderOptions& options, const UnwrapOne& unwrap, std::ostream& out, std::ostream& err);

struct WrapFolderOptions {
    bool backUp = true;  // back up every container before it is replaced
    MisreadPicture misread = MisreadPicture::Refuse;
};

// Wraps every picture file under `pictures` into the container of the same
// relative path under `containers`, found without regard to letter case: of
// the kind its name carries ("a.ozt.png"), of its own format's kind, or
// whichever one container has its name; where two pictures go into one
// container, the newer is taken and that is said. A container that already
// holds the picture is left untouched. The backups of one run share one name
// in every folder, so that qvn restore of the top folder undoes the run.
// Prints each container written and one line per kind; returns the exit
// status.
int WrapFolder(const std::filesystem::path& pictures, const std::filesystem::path& containers,
               const WrapFolderOptions& options, std::ostream& out, std::ostream& err);

// Whether `inner` is the folder `outer` or lies inside it (neither need exist).
bool LiesInside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// Whether `file` has the extension of a picture file wrap takes.
bool IsPictureFileName(const std::filesystem::path& file);

}  // namespace quorvane
