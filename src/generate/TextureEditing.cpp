/*
 * Unwraps a texture container into a PNG working copy, then polls that copy for saves. A save is
 * taken only when the size and modification time seen on two looks in a row match and differ from
 * the last state handled. Each taken save is decoded, compared with the container, wrapped by the
 * client's rules and written over the container. A single backup is made before the first write,
 * and Finish drops it when the container ends as it began. handled_ and pending_ carry state from
 * one Look to the next.
 */
#include "generate/TextureEditing.h"

#include <chrono>

#include "generate/TextureConversion.h"
#include "imaging/PictureLimits.h"
#include "imaging/PictureLoader.h"
#include "platform/FileSystem.h"

namespace quorvane {

namespace fs = std::filesystem;

TextureEditSession::TextureEditSession(fs::path container, const fs::path& workingFolder)
    : container_(std::move(container)) {
    const std::optional<ContainerKind> kind = ContainerKindOfExtension(PathText(container_.extension()));
    if (!kind) throw FileError(container_, "not a texture container (.ozj, .ozt, .ozb or .ozp)");
    kind_ = *kind;
    const Converted picture = UnwrapContainer(ReadWholeFile(container_), kind_, PictureForm::Png);
    workingCopy_ = workingFolder / container_.filename().replace_extension(".png");
    WriteFileReplacing(workingCopy_, picture.bytes);
    // The stamp of the PNG just written counts as handled, so the first Look does not take the
    // session's own copy as a save; if no stamp can be read, an empty Stamp is used.
    handled_ = StampNow().value_or(Stamp{});
}

std::optional<TextureEditSession::Stamp> TextureEditSession::StampNow() const {
    std::error_code error;
    const fs::file_status status = fs::status(workingCopy_, error);
    if (error || !fs::is_regular_file(status)) return std::nullopt;  // between an editor's delete and its rename
    Stamp stamp{fs::last_write_time(workingCopy_, error), fs::file_size(workingCopy_, error)};
    if (error) return std::nullopt;
    return stamp;
}

std::optional<EditSave> TextureEditSession::Look() {
    const std::optional<Stamp> now = StampNow();
    // A missing file or an already handled state clears pending_, so a later change must again be
    // seen twice.
    if (!now || *now == handled_) {
        pending_.reset();
        return std::nullopt;
    }
    // Example: one look sees size 100 and keeps it as pending; the next sees 100 with the same
    // time and takes it; a look seeing 120 instead starts the wait again.
    if (!pending_ || !(*pending_ == *now)) {  // still changing: look again later
        pending_ = now;
        return std::nullopt;
    }
    pending_.reset();
    // Marked handled before decoding, so an undecodable or refused save is reported once, not on
    // every look.
    handled_ = *now;
    std::vector<std::uint8_t> picture;
    try {
        picture = ReadWholeFile(workingCopy_);
        // Decoded only as a check; the decoded pixels are dropped and the file's bytes are what
        // get wrapped.
        DecodePictureWithAlpha(picture);
    } catch (const FileError& unreadable) {
        return EditSave{EditSave::Outcome::Undecodable, unreadable.what()};
    } catch (const PictureError& undecodable) {
        return EditSave{EditSave::Outcome::Undecodable, undecodable.what()};
    }
    const std::vector<std::uint8_t> existing = ReadWholeFile(container_);
    const std::string name = PathText(workingCopy_.filename());
    if (HoldsPicture(existing, kind_, name, picture)) return EditSave{EditSave::Outcome::Unchanged, {}};
    Converted wrapped;
    try {
        wrapped = WrapPicture(name, picture, kind_, MisreadPicture::Refuse, std::span<const std::uint8_t>(existing));
    } catch (const ConversionRefused& refused) {
        return EditSave{EditSave::Outcome::Refused, refused.what()};
    } catch (const PictureError& undecodable) {
        return EditSave{EditSave::Outcome::Refused, undecodable.what()};
    }
    // Only the first wrapped save is backed up, so the backup holds the container as the session
    // found it.
    if (!backup_) {
        const fs::path names[] = {container_.filename()};
        backup_ = BackUpBeforeReplacing(container_.parent_path().empty() ? fs::path(".") : container_.parent_path(), names,
                                        std::chrono::system_clock::now());
    }
    WriteFileReplacing(container_, wrapped.bytes);
    return EditSave{EditSave::Outcome::Wrapped, wrapped.Note()};
}

void TextureEditSession::Finish() {
    // An empty parent path means the current folder, as in Look.
    if (backup_ && !DropUnchanged(container_.parent_path().empty() ? fs::path(".") : container_.parent_path(), *backup_))
        backup_.reset();
}

}  // namespace quorvane
