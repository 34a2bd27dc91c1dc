// A client folder's containers into a tree of picture files and back: the
// tree mirrors the folder (the same subfolders and names, the picture's
// extension), so that after some pictures are edited, wrapping the tree back
// replaces exactly the containers whose pictures changed. The work is
// shared among the processor's cores, reports its progress and can be
// cancelled between files; it says nothing itself: the reports are worded
// by whoever shows them.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "generate/GameFileBackup.h"
#include "generate/TextureContainer.h"
#include "generate/TextureConversion.h"

namespace quorvane {

// How long folder work goes and whether to stop it.
struct FolderWork {
    // Files done of the total, called from any of the working threads.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Set: no file is begun after it; every file written is whole.
    const std::atomic<bool>* cancel = nullptr;

    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// Whether `inner` is the folder `outer` or lies inside it (neither need exist).
bool LiesInside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// Whether `file` has the extension of a picture file wrap takes.
bool IsPictureFileName(const std::filesystem::path& file);

struct UnwrapFolderOptions {
    PictureForm form = PictureForm::Inside;
    bool replace = false;  // replace picture files that exist
    // Only these containers (relative to the folder); all when empty.
    std::vector<std::filesystem::path> only;
};

struct UnwrappedFile {
    std::filesystem::path container, picture;  // full paths
    ContainerKind kind = ContainerKind::Ozj;
    bool written = false;
    std::string failure;  // the whole message, naming the file
    std::vector<std::string> notes;
    std::size_t trailerLeftOut = 0;
    bool profileLeftUnapplied = false;
};

struct UnwrapFolderReport {
    std::optional<std::string> refused;  // why nothing was done, naming the folder
    std::vector<UnwrappedFile> files;    // in the tree's order
    std::vector<std::filesystem::path> notRegular;  // left alone, full paths
    bool cancelled = false;
};

// Unwraps every container under `containers` (recursively, any letter case
// of .ozj, .ozt, .ozb, .ozp; backups left out) into the same tree under
// `pictures`, which may not lie inside it. A picture takes its container's
// name with the picture's extension, or, where containers of two kinds share
// a name, the container's whole name with it ("a.ozt.png"), so that each
// leads back to its own.
UnwrapFolderReport UnwrapTextureFolder(const std::filesystem::path& containers, const std::filesystem::path& pictures,
                                       const UnwrapFolderOptions& options, const FolderWork& work = {});

struct WrapFolderOptions {
    bool backUp = true;  // back up every container before it is replaced
    MisreadPicture misread = MisreadPicture::Refuse;
};

enum class WrapOutcome {
    Refused,     // with the reason in `message`
    Unchanged,   // the container already holds the picture
    Replaced,
    New,
    Superseded,  // another picture of the same container was newer: `message` says which
};

struct WrappedFile {
    std::filesystem::path picture, container;  // full paths
    ContainerKind kind = ContainerKind::Ozt;
    WrapOutcome outcome = WrapOutcome::Refused;
    std::string message;  // a refusal or a superseded picture, the whole message naming the file
    std::vector<std::string> notes;
};

struct WrapFolderReport {
    std::optional<std::string> refused;  // why nothing was done
    std::vector<WrappedFile> files;
    std::vector<std::filesystem::path> notRegular;  // pictures left alone, full paths
    std::vector<Backup> backups;  // what was kept of the containers replaced, one per folder, one name
    bool cancelled = false;
};

// Wraps every picture file under `pictures` into the container of the same
// relative path under `containers`, found without regard to letter case: of
// the kind its name carries ("a.ozt.png"), of its own format's kind, or
// whichever one container has its name; where two pictures go into one
// container, the newer is taken. A container that already holds the
// picture is left untouched. The backups of one run share one name in every
// folder, so that restoring the top folder undoes the run.
WrapFolderReport WrapTextureFolder(const std::filesystem::path& pictures, const std::filesystem::path& containers,
                                   const WrapFolderOptions& options, const FolderWork& work = {});

}  // namespace quorvane
