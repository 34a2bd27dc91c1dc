// A texture edited in the user's own picture editor: its picture as a PNG
// in a working folder of the caller's, and every save of that PNG wrapped
// back into the container, checked by the client's rules, the container
// backed up once per session. What qvn edit and the desktop program share.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "generate/GameFileBackup.h"
#include "generate/TextureContainer.h"

namespace quorvane {

// What one look at the working copy found.
struct EditSave {
    enum class Outcome {
        Wrapped,     // the container now holds the save
        Unchanged,   // saved, but the container already holds that picture
        Refused,     // the client would not take it: the container is as it was
        Undecodable, // the file has stayed still but does not decode (saved half, or not a picture)
    };
    Outcome outcome = Outcome::Unchanged;
    std::string detail;  // the notes of a wrap, or why it was refused or does not decode
};

class TextureEditSession {
public:
    // Writes the picture of `container` as a PNG into `workingFolder` (the
    // client's pixels, transparency kept). Throws FileError,
    // ConversionRefused or PictureError.
    TextureEditSession(std::filesystem::path container, const std::filesystem::path& workingFolder);
    TextureEditSession(const TextureEditSession&) = delete;
    TextureEditSession& operator=(const TextureEditSession&) = delete;

    const std::filesystem::path& Container() const { return container_; }
    const std::filesystem::path& WorkingCopy() const { return workingCopy_; }

    // Looks at the working copy: a save is taken once the file has stayed the
    // same (size and time) from one look to the next, so that a file still
    // being written is not read half; each save is reported once. Call it
    // every fraction of a second. Throws FileError when the container cannot
    // be read, backed up or written (it is then as it was).
    std::optional<EditSave> Look();

    // The backup made before the first save was wrapped, if any.
    const std::optional<Backup>& SessionBackup() const { return backup_; }

    // Ends the session: a backup of a container that ends as it began is
    // dropped. The working copy is the caller's to remove with its folder.
    void Finish();

private:
    struct Stamp {
        std::filesystem::file_time_type modified{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> StampNow() const;

    std::filesystem::path container_, workingCopy_;
    ContainerKind kind_;
    Stamp handled_;                 // the last state of the file taken or reported
    std::optional<Stamp> pending_;  // a state seen once, not yet still
    std::optional<Backup> backup_;
};

}  // namespace quorvane
