// The containers of a client folder as a list to look through: every .ozj,
// .ozt, .ozb and .ozp under the folder (any letter case, in every subfolder,
// backups left out) with its name, subfolder, kind, size, the client's
// verdict and the picture's size from its header; searched, filtered and
// sorted by any column. Thumbnails of what the client shows are made on
// worker threads when they are asked for. What the desktop program's
// Textures window shows; the rules it reports are the engine's.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "generate/TextureContainer.h"
#include "generate/TextureFolders.h"
#include "imaging/BgraPicture.h"

namespace quorvane {

// Where a container keeps its picture's first bytes.
enum class HeadForm {
    OzjHeaded,    // the JPEG at offset 24, after a 24-byte head
    OzjBare,      // the JPEG at offset 0, no head
    Copy,         // a 4-byte head that copies the picture's first bytes
    NotACopy,     // a 4-byte head that does not (the client skips it all the same)
    Unreadable,   // no picture where the kind keeps it
};

// What a container's bytes say of its picture, read from headers without
// decoding pixels. Sizes and depth are 0 where nothing tells them.
struct TextureFacts {
    int width = 0, height = 0;
    int bits = 0;  // per pixel: 24 for a colour JPEG, 8 grey, a TGA's or BMP's own field
    HeadForm head = HeadForm::Unreadable;
    // Bytes after the JPEG's end-of-image marker; `trailerIsOurs` when they
    // are the 24 zero bytes this program writes.
    std::size_t trailerBytes = 0;
    bool trailerIsOurs = false;
    bool tgaFooter = false;  // the TGA 2.0 footer ends the picture
};
TextureFacts ReadTextureFacts(std::span<const std::uint8_t> container, ContainerKind kind);

// Whether any pixel of the picture is less than opaque.
bool UsesAlpha(const BgraPicture& picture);

// The picture reduced to fit inside side × side, keeping its shape (never
// enlarged): each pixel the average of the area it covers, its colour
// weighted by alpha so that transparent pixels lend it none.
BgraPicture FittedInto(const BgraPicture& picture, int side);

struct CatalogEntry {
    std::filesystem::path relative;  // under the folder, as found
    std::string name;                // the file name (UTF-8)
    std::string subfolder;           // relative to the folder, "/" between parts; empty at the top
    ContainerKind kind = ContainerKind::Ozj;
    std::uintmax_t fileSize = 0;
    // The client's verdict: what it refuses or misdraws, and what is unusual.
    std::vector<std::string> problems, notes;
    TextureFacts facts;

    bool Sound() const { return problems.empty(); }
};

enum class CatalogColumn { Name, Subfolder, Kind, Size, Verdict, Picture };

struct CatalogView {
    std::string search;                 // a part of the name, in any letter case; empty: every name
    std::optional<ContainerKind> kind;  // only this kind
    bool onlyProblems = false;
    CatalogColumn sortBy = CatalogColumn::Name;
    bool descending = false;
};

class TextureCatalog {
public:
    TextureCatalog() = default;

    // Reads and checks every container under `folder` on all cores, counting
    // the files for `work`'s progress. Cancelled, it holds the files read so
    // far and says so. Throws FileError when the folder cannot be read.
    static TextureCatalog Read(const std::filesystem::path& folder, const FolderWork& work = {});

    const std::filesystem::path& Folder() const { return folder_; }
    const std::vector<CatalogEntry>& Entries() const { return entries_; }
    bool Cancelled() const { return cancelled_; }
    std::filesystem::path PathOf(const CatalogEntry& entry) const { return folder_ / entry.relative; }

    // Reads the container of an entry again, after it was written.
    void Refresh(std::size_t index);
    // The entry of a relative path, or nothing.
    std::optional<std::size_t> Find(const std::filesystem::path& relative) const;

    // The indices of the entries `view` keeps, in its order; ties go by path.
    std::vector<std::size_t> Select(const CatalogView& view) const;

private:
    std::filesystem::path folder_;
    std::vector<CatalogEntry> entries_;
    bool cancelled_ = false;
};

// The catalog's entry for one container read from its bytes (`relative`
// under the folder): the verdict the client's rules give (CheckContainerBytes,
// as CheckAnyContainer gives it) and the facts of its headers.
CatalogEntry CatalogEntryOf(const std::filesystem::path& folder, const std::filesystem::path& relative);

// Thumbnails of containers as the client shows them (ShownByClient), fitted
// into side × side, made on worker threads in the order last asked first
// (what scrolled into view last is wanted soonest).
class ThumbnailMaker {
public:
    struct Thumbnail {
        std::optional<BgraPicture> picture;
        std::string failure;  // why the client shows nothing, when it does not
    };

    // `ready` is called on a worker thread each time a thumbnail is made.
    ThumbnailMaker(int side, std::function<void()> ready, int threads = 2);
    ThumbnailMaker(const ThumbnailMaker&) = delete;
    ThumbnailMaker& operator=(const ThumbnailMaker&) = delete;
    // Stops the workers after the thumbnails they are making.
    ~ThumbnailMaker();

    // Asks for the thumbnail of `container`; nothing when it is made or asked for already.
    void Request(const std::filesystem::path& container, ContainerKind kind);
    // The thumbnail made of `container`, if it is made.
    std::optional<Thumbnail> Find(const std::filesystem::path& container) const;
    // The container changed: its thumbnail is made again when next asked for.
    void Forget(const std::filesystem::path& container);
    // Drops every thumbnail and every request (another folder).
    void Clear();
    // How many requests wait or are being made.
    std::size_t Pending() const;

private:
    void Work();

    struct Request_ {
        std::filesystem::path container;
        ContainerKind kind;
        std::uint64_t generation;
    };
    int side_;
    std::function<void()> ready_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Request_> queue_;
    std::map<std::filesystem::path, Thumbnail> made_;
    std::map<std::filesystem::path, std::uint64_t> asked_;  // the generation each was asked in
    std::uint64_t generation_ = 0;
    std::size_t busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quorvane
