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

namespace quorvane {

// What a conversion makes of one input: the output's bytes and, when there is
// something to say about the input, a note shown after the output's name.
struct Converted {
    std::vector<std::uint8_t> bytes;
    std::string note;
};

// The picture file of one container, as unwrap writes it: `container` is the
// file's name (its extension tells the kind), `bytes` its content. Throws
// std::invalid_argument or PictureError when there is none to take.
using UnwrapOne = std::function<Converted(const std::filesystem::path& container, std::span<const std::uint8_t> bytes)>;

// The container a picture file goes back into, of `kind`, made in the layout
// of `existing` (the container there now, if any); nothing when `existing`
// already holds this picture. Throws std::invalid_argument or PictureError
// with the reason a picture cannot go back.
using WrapOne = std::function<std::optional<Converted>(const std::filesystem::path& picture,
                                                       std::span<const std::uint8_t> bytes, ContainerKind kind,
                                                       const std::optional<std::vector<std::uint8_t>>& existing)>;

struct UnwrapFolderOptions {
    bool png = false;    // every picture as a PNG
    bool force = false;  // replace picture files that exist
};

// Unwraps every container under `containers` (recursively, any letter case
// of .ozj, .ozt, .ozb; backups left out) into the same tree under `pictures`.
// Prints one line per kind and the count refused; each refusal is a line on
// `err`. Returns the exit status.
int UnwrapFolder(const std::filesystem::path& containers, const std::filesystem::path& pictures,
                 const UnwrapFolderOptions& options, const UnwrapOne& unwrap, std::ostream& out, std::ostream& err);

struct WrapFolderOptions {
    bool backUp = true;  // back up every container before it is replaced
};

// Wraps every picture file under `pictures` into the container of the same
// relative path under `containers`, found without regard to letter case;
// a container that already holds the picture is left untouched. Prints each
// container written and one line per kind; returns the exit status.
int WrapFolder(const std::filesystem::path& pictures, const std::filesystem::path& containers,
               const WrapFolderOptions& options, const WrapOne& wrap, std::ostream& out, std::ostream& err);

// Whether `file` has the extension of a picture file wrap takes.
bool IsPictureFileName(const std::filesystem::path& file);

}  // namespace quorvane
