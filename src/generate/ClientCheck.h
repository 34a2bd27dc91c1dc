// A look at the game files in a client folder: for each interface kind, which
// of its containers are there and whether each holds what the client loads:
// the game's layout with its head, a JPEG that decodes, at the tile's size,
// with 8-bit samples and colour components. A client's own data holds
// progressive and greyscale JPEGs that it loads, so those are only noted.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "generate/InterfaceKinds.h"
#include "generate/OzjContainer.h"
#include "generate/TextureContainer.h"
#include "imaging/JpegFrame.h"

namespace quorvane {

struct ContainerCheck {
    std::string name;            // the name the client loads
    std::filesystem::path path;  // the file found (its name may differ in letter case), else the expected path
    bool present = false;
    int expectedWidth = 0, expectedHeight = 0;
    // What was found, as far as the checks got.
    std::optional<OzjLayout> layout;
    std::optional<JpegFrame> frame;
    bool headMatches = false;  // bytes 0 to 23 are the JPEG's own first 24 bytes
    bool decodes = false;
    // Each thing wrong with a present file, in words; empty when it is sound.
    std::vector<std::string> problems;
    // Other entries under its name in another letter case.
    std::vector<std::filesystem::path> twins;
    // What is unusual about a present file but loads in the client.
    std::vector<std::string> notes;

    bool Sound() const { return present && problems.empty(); }
};

enum class KindState {
    Sound,       // every file present and sound
    Absent,      // none of its files present
    Incomplete,  // some files missing, those present sound
    Damaged,     // a present file has a problem
};

struct KindCheck {
    const InterfaceKind* kind = nullptr;
    std::vector<ContainerCheck> containers;  // in tile order

    int PresentCount() const;
    KindState State() const;
};

// The game client's Windows file system ignores letter case, so a file whose
// name differs from the expected one only in case is the file (see
// FindIgnoringCase).
KindCheck CheckKind(const std::filesystem::path& folder, const InterfaceKind& kind);
ContainerCheck CheckContainer(const std::filesystem::path& folder, const Tile& tile);

// What in a folder keeps a run of some kinds from replacing its game files
// as it should, found before it replaces any.
struct FolderObstacles {
    // Entries under the names the run writes or deletes (any letter case)
    // that are not regular files: a folder, a link, a pipe.
    std::vector<std::filesystem::path> notRegular;
    // Game files there under two or more names that differ only in letter
    // case: one file to the client, which loads one of them depending on its
    // file system. Each group sorted.
    std::vector<std::vector<std::filesystem::path>> twins;

    bool None() const { return notRegular.empty() && twins.empty(); }
};
FolderObstacles FindObstacles(const std::filesystem::path& folder, std::span<const InterfaceKind* const> kinds);

// The obstacles in words, each named: "LSBg03.ozj is a folder, ...; LSBg01.ozj
// and LSBG01.OZJ are one file to the game client, which loads either
// depending on its file system".
std::string DescribeObstacles(const FolderObstacles& obstacles);

// A look at any container of a client folder, whatever its name: what the
// client refuses or misdraws of it. The client reads a container by its
// extension (an .ozj as a JPEG behind a 24-byte head, an .ozt as a TGA and
// an .ozb as a BMP, each behind a 4-byte head), so a file whose content is
// another kind's is a problem, and so is anything WhyClientMisreadsTga or
// WhyClientMisreadsBmp finds, a head that is no copy, or a picture cut
// short. Progressive and greyscale JPEGs load, and are noted.
struct FileCheck {
    std::filesystem::path path;      // the file
    std::filesystem::path relative;  // its name under the folder checked
    ContainerKind kind = ContainerKind::Ozj;  // by its extension
    std::vector<std::string> problems, notes;

    bool Sound() const { return problems.empty(); }
};

// Reads and checks the container `relative` under `folder`; a file that
// cannot be read is a problem.
FileCheck CheckAnyContainer(const std::filesystem::path& folder, const std::filesystem::path& relative);

// What the bytes of a container of `kind` show to the client, into `check`.
void CheckContainerBytes(FileCheck& check, std::span<const std::uint8_t> bytes);

// Every .ozj, .ozt and .ozb under `folder` (any letter case, in every
// subfolder, backups left out), checked on all cores, sorted by name. A file
// there twice under names that differ only in letter case, and an entry
// under a container's name that is no regular file, are problems.
std::vector<FileCheck> CheckEveryContainer(const std::filesystem::path& folder);

// Absent kinds are fine; incomplete and damaged ones are not.
inline bool KindPasses(KindState state) { return state == KindState::Sound || state == KindState::Absent; }

}  // namespace quorvane
