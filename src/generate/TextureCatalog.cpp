/*
 * Lists the texture containers of a folder tree with their checks and picture facts, and makes
 * thumbnails of them in the background. TextureCatalog::Read finds every container file, builds
 * each entry in parallel through CatalogEntryOf, which reads the file, checks it and reads its
 * facts, then adds entries for paths that are not regular files. Select filters and sorts entry
 * indexes for a view, and Refresh re-reads one entry. ThumbnailMaker holds worker threads that
 * take requests from a queue under one mutex. A per-request generation number discards results
 * that Forget or Clear has made stale, and the ready callback tells the owner when a thumbnail
 * lands.
 */
#include "generate/TextureCatalog.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <tuple>

#include "generate/ClientCheck.h"
#include "generate/GameFileBackup.h"
#include "generate/OzjContainer.h"
#include "generate/TexturePreview.h"
#include "imaging/JpegFrame.h"
#include "imaging/PictureLimits.h"
#include "imaging/TgaFormat.h"
#include "imaging/clsImage.h"
#include "platform/FileSystem.h"
#include "platform/ParallelFor.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Files per thread below which a second thread costs more than it saves:
// checking decodes every JPEG.
constexpr long kFilesPerPart = 4;

// A relative path's folder part, "/" between its parts on every system.
std::string SubfolderText(const fs::path& relative) {
    // Every backslash becomes "/", so a Windows path "Interface\Items" reads "Interface/Items".
    std::string text = PathText(relative.parent_path());
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The filter given to FilesOfTree: a file counts only when its extension names a container kind.
bool IsContainerName(const fs::path& file) { return ContainerKindOfExtension(PathText(file.extension())).has_value(); }

void ReadOzjFacts(TextureFacts& facts, std::span<const std::uint8_t> bytes) {
    OzjContents contents;
    try {
        contents = ReadOzjTolerantly(bytes);
    } catch (const std::invalid_argument&) {
        // No JPEG at offset 24 or 0: the facts keep their defaults.
        return;
    }
    facts.head = contents.layout == OzjLayout::Headed ? HeadForm::OzjHeaded : HeadForm::OzjBare;
    // The JPEG's end within the file; a headed 1048-byte file with a 1000-byte JPEG gives 24 +
    // 1000 = 1024, so a 24-byte trailer.
    const std::size_t end = std::size_t(contents.jpeg.data() - bytes.data()) + contents.jpeg.size();
    if (contents.complete) {
        // Measured only when the end-of-image marker was found; otherwise zero bytes may already
        // have been trimmed from the span.
        facts.trailerBytes = bytes.size() - end;
        facts.trailerIsOurs = facts.trailerBytes == kOzjTailLength &&
                              std::all_of(bytes.begin() + std::ptrdiff_t(end), bytes.end(), [](std::uint8_t b) { return b == 0; });
    }
    try {
        const JpegFrame frame = ReadJpegFrame(contents.jpeg);
        // Bits are sample precision times component count: 8 × 3 = 24 for colour, 8 × 1 = 8 for
        // greyscale.
        facts.width = frame.X, facts.height = frame.Y, facts.bits = frame.P * frame.Nf;
    } catch (const std::invalid_argument&) {
    }
}

// The client's own fields of an .ozt: width, height and depth at fixed
// offsets of the container (see TexturePreview.cpp), whatever else the TGA says.
void ReadOztFacts(TextureFacts& facts, std::span<const std::uint8_t> picture) {
    // Shorter than a TGA header: no field is read.
    if (picture.size() < kTgaHeaderLength) return;
    const TgaHeader header = ReadTgaHeader(picture);
    facts.width = header.width, facts.height = header.height, facts.bits = header.pixelBits;
    facts.tgaFooter = HasTgaFooter(picture);
}

void ReadHeaderFacts(TextureFacts& facts, std::span<const std::uint8_t> picture) {
    clsImage header;
    try {
        header.ReadImageInfo(picture);
    } catch (const std::exception&) {
        return;
    }
    if (header.ImageType() == clsImage::kUnknown) return;
    // Clamped so that a huge header value cannot wrap to a negative int.
    facts.width = int(std::clamp<std::int64_t>(header.FullWidth(), 0, INT32_MAX));
    facts.height = int(std::clamp<std::int64_t>(header.FullHeight(), 0, INT32_MAX));
    facts.bits = header.Depth();
}

// Text compared without regard to the case of ASCII letters.
bool ContainsIgnoringCase(const std::string& text, const std::string& part) {
    // An empty search matches every name.
    if (part.empty()) return true;
    return AsciiLowerCase(text).find(AsciiLowerCase(part)) != std::string::npos;
}

}  // namespace

TextureFacts ReadTextureFacts(std::span<const std::uint8_t> container, ContainerKind kind) {
    TextureFacts facts;
    if (kind == ContainerKind::Ozj) {
        ReadOzjFacts(facts, container);
        return facts;
    }
    TextureContents contents;
    try {
        contents = ReadTextureContainer(container);
    } catch (const std::invalid_argument&) {
        return facts;
    }
    // Records whether the container's head is a copy of the picture's start; the picture facts
    // below may still fail and leave this set.
    facts.head = contents.headMatches ? HeadForm::Copy : HeadForm::NotACopy;
    try {
        if (kind == ContainerKind::Ozt) ReadOztFacts(facts, contents.picture);
        else ReadHeaderFacts(facts, contents.picture);
    } catch (const PictureError&) {
    }
    return facts;
}

bool UsesAlpha(const BgraPicture& picture) {
    // Alpha is byte 3 of each BGRA pixel; one pixel below 255 is enough.
    for (std::size_t i = 3; i < picture.bgra.size(); i += 4)
        if (picture.bgra[i] != 255) return true;
    return false;
}

BgraPicture FittedInto(const BgraPicture& picture, int side) {
    const int longest = std::max(picture.width, picture.height);
    // Only shrinks: a picture already within `side`, or an empty one, is returned as it is.
    if (longest <= side || picture.width <= 0 || picture.height <= 0) return picture;
    // The longest side becomes `side`, the other rounds to nearest and is at least 1; 1000 × 300
    // into 128 gives 128 × (38400 + 500) / 1000 = 128 × 38.
    const int width = std::max(1, int((std::int64_t(picture.width) * side + longest / 2) / longest));
    const int height = std::max(1, int((std::int64_t(picture.height) * side + longest / 2) / longest));
    BgraPicture fitted{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        // Each thumbnail pixel takes the whole source pixels whose left or
        // top edge falls in its span: a reduction, so every span holds one at least.
        const int top = int(std::int64_t(y) * picture.height / height);
        // For 300 rows into 38, row 0 spans source rows 0 to 6 (300 / 38 = 7).
        const int bottom = std::max(top + 1, int(std::int64_t(y + 1) * picture.height / height));
        for (int x = 0; x < width; ++x) {
            const int left = int(std::int64_t(x) * picture.width / width);
            const int right = std::max(left + 1, int(std::int64_t(x + 1) * picture.width / width));
            std::uint64_t blue = 0, green = 0, red = 0, alpha = 0;
            for (int sy = top; sy < bottom; ++sy) {
                const std::uint8_t* p = picture.row(sy) + std::size_t(left) * 4;
                for (int sx = left; sx < right; ++sx, p += 4) {
                    // Colours are weighted by alpha, so transparent pixels do not darken the
                    // colour of what is visible.
                    blue += std::uint64_t(p[0]) * p[3], green += std::uint64_t(p[1]) * p[3];
                    red += std::uint64_t(p[2]) * p[3], alpha += p[3];
                }
            }
            const std::uint64_t count = std::uint64_t(bottom - top) * std::uint64_t(right - left);
            std::uint8_t* out = fitted.row(y) + std::size_t(x) * 4;
            // Rounded to nearest; a wholly transparent area keeps black.
            if (alpha > 0) {
                out[0] = std::uint8_t((blue + alpha / 2) / alpha);
                out[1] = std::uint8_t((green + alpha / 2) / alpha);
                out[2] = std::uint8_t((red + alpha / 2) / alpha);
            }
            // Alpha is averaged over all the pixels in the span; one red pixel at alpha 255 and
            // one at alpha 0 give red 51000 / 255 = 200 and alpha (255 + 1) / 2 = 128.
            out[3] = std::uint8_t((alpha + count / 2) / count);
        }
    }
    return fitted;
}

CatalogEntry CatalogEntryOf(const fs::path& folder, const fs::path& relative) {
    CatalogEntry entry;
    entry.relative = relative;
    entry.name = PathText(relative.filename());
    entry.subfolder = relative.has_parent_path() ? SubfolderText(relative) : std::string();
    // Falls back to Ozj when the extension names no kind.
    entry.kind = ContainerKindOfExtension(PathText(relative.extension())).value_or(ContainerKind::Ozj);
    FileCheck check;
    check.path = folder / relative;
    check.relative = relative;
    check.kind = entry.kind;
    try {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(check.path);
        entry.fileSize = bytes.size();
        CheckContainerBytes(check, bytes);
        entry.facts = ReadTextureFacts(bytes, entry.kind);
    } catch (const FileError& failure) {
        // A file that cannot be read becomes a problem of its entry, so one bad file does not stop
        // the catalog.
        check.problems.push_back(failure.what());
    }
    entry.problems = std::move(check.problems);
    entry.notes = std::move(check.notes);
    return entry;
}

TextureCatalog TextureCatalog::Read(const fs::path& folder, const FolderWork& work) {
    std::error_code error;
    // The error_code keeps is_directory from throwing; a missing path or a plain file is refused
    // before any listing.
    if (!fs::is_directory(folder, error)) throw FileError(folder, "not a folder");
    const TreeFiles tree = FilesOfTree(folder, IsContainerName);
    TextureCatalog catalog;
    catalog.folder_ = folder;
    // One slot per file, so each part writes its own indexes without a lock and the order of
    // tree.files is kept.
    std::vector<std::optional<CatalogEntry>> read(tree.files.size());
    const std::size_t total = tree.files.size();
    std::atomic<std::size_t> done{0};
    std::atomic<bool> cancelled{false};
    if (work.progress) work.progress(0, total);
    ParallelFor(static_cast<long>(total), kFilesPerPart, [&](long begin, long end, int) {
        for (long i = begin; i < end; ++i) {
            // A cancelled part stops here; its unread slots stay empty and are left out below, so
            // the catalog holds only the files that were read.
            if (work.Cancelled()) {
                cancelled = true;
                return;
            }
            read[std::size_t(i)] = CatalogEntryOf(folder, tree.files[std::size_t(i)]);
            // The counter serves only progress, which is called from inside the parts and so may
            // run on several threads at once.
            const std::size_t count = done.fetch_add(1, std::memory_order_relaxed) + 1;
            if (work.progress) work.progress(count, total);
        }
    });
    for (std::optional<CatalogEntry>& entry : read)
        if (entry) catalog.entries_.push_back(std::move(*entry));
    for (const fs::path& relative : tree.notRegular) {
        CatalogEntry entry;
        entry.relative = relative;
        entry.name = PathText(relative.filename());
        entry.subfolder = relative.has_parent_path() ? SubfolderText(relative) : std::string();
        entry.kind = *ContainerKindOfExtension(PathText(relative.extension()));
        // Paths that are not regular files are listed with this problem and nothing else.
        entry.problems.push_back(EntryKind(folder / relative) + ", not a regular file: nothing was read of it");
        catalog.entries_.push_back(std::move(entry));
    }
    catalog.cancelled_ = cancelled;
    return catalog;
}

void TextureCatalog::Refresh(std::size_t index) {
    // at() throws std::out_of_range for a bad index; the entry is read again from disk.
    CatalogEntry& entry = entries_.at(index);
    entry = CatalogEntryOf(folder_, entry.relative);
}

std::optional<std::size_t> TextureCatalog::Find(const fs::path& relative) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].relative == relative) return i;
    return std::nullopt;
}

std::vector<std::size_t> TextureCatalog::Select(const CatalogView& view) const {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const CatalogEntry& entry = entries_[i];
        if (view.kind && entry.kind != *view.kind) continue;
        if (view.onlyProblems && entry.Sound()) continue;
        if (!ContainsIgnoringCase(entry.name, view.search)) continue;
        kept.push_back(i);
    }
    // The column's key, which the direction turns, then the name (and
    // subfolder), always ascending; names as the client's file system
    // compares them.
    struct Key {
        std::uintmax_t number = 0;
        std::string text, then;
    };
    const auto key = [this, &view](std::size_t i) {
        const CatalogEntry& e = entries_[i];
        const std::string name = AsciiLowerCase(e.name), subfolder = AsciiLowerCase(e.subfolder);
        // The '\0' separator makes the whole name compare before the subfolder: "a" sorts before
        // "ab" whatever their subfolders.
        const std::string byName = name + '\0' + subfolder;
        switch (view.sortBy) {
        case CatalogColumn::Name: return Key{0, name, subfolder};
        case CatalogColumn::Subfolder: return Key{0, subfolder, name};
        case CatalogColumn::Kind: return Key{std::uintmax_t(e.kind), {}, byName};
        case CatalogColumn::Size: return Key{e.fileSize, {}, byName};
        // Sound first, then by the first problem's words.
        case CatalogColumn::Verdict: return Key{e.problems.empty() ? 0u : 1u, e.problems.empty() ? std::string() : e.problems.front(), byName};
        // Pixel count; entries whose size is unknown keep 0 and sort first when ascending.
        case CatalogColumn::Picture: return Key{std::uintmax_t(e.facts.width) * std::uintmax_t(e.facts.height), {}, byName};
        }
        return Key{0, name, subfolder};
    };
    // Sized for every entry but filled only at the kept indexes, which the comparator looks up.
    std::vector<Key> keys(entries_.size());
    for (const std::size_t i : kept) keys[i] = key(i);
    std::sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) {
        const Key &ka = keys[a], &kb = keys[b];
        // Only the column's key follows `descending`; the tie-breakers below always ascend, so
        // ties keep one order in both directions.
        if (std::tie(ka.number, ka.text) != std::tie(kb.number, kb.text))
            return view.descending ? std::tie(kb.number, kb.text) < std::tie(ka.number, ka.text)
                                   : std::tie(ka.number, ka.text) < std::tie(kb.number, kb.text);
        if (ka.then != kb.then) return ka.then < kb.then;
        // The relative path as a final tie-breaker gives one fixed order for equal keys.
        return entries_[a].relative < entries_[b].relative;
    });
    return kept;
}

// ---- Thumbnails ------------------------------------------------------------

ThumbnailMaker::ThumbnailMaker(int side, std::function<void()> ready, int threads)
    : side_(side), ready_(std::move(ready)) {
    // At least one worker, even for a count of zero or less.
    for (int i = 0; i < std::max(1, threads); ++i) workers_.emplace_back([this] { Work(); });
}

ThumbnailMaker::~ThumbnailMaker() {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        // Queued requests are dropped; the join waits for thumbnails already being made.
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void ThumbnailMaker::Request(const fs::path& container, ContainerKind kind) {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // A container already queued, in work or made is not asked for again until Forget or Clear
        // removes it.
        if (asked_.count(container)) return;
        asked_[container] = generation_;
        queue_.push_back({container, kind, generation_});
    }
    wake_.notify_one();
}

std::optional<ThumbnailMaker::Thumbnail> ThumbnailMaker::Find(const fs::path& container) const {
    const std::lock_guard<std::mutex> guard(lock_);
    const auto made = made_.find(container);
    if (made == made_.end()) return std::nullopt;
    return made->second;
}

void ThumbnailMaker::Forget(const fs::path& container) {
    const std::lock_guard<std::mutex> guard(lock_);
    made_.erase(container);
    asked_.erase(container);
    std::erase_if(queue_, [&](const Request_& request) { return request.container == container; });
    ++generation_;  // a thumbnail being made of the old bytes is not kept
}

void ThumbnailMaker::Clear() {
    const std::lock_guard<std::mutex> guard(lock_);
    made_.clear();
    asked_.clear();
    queue_.clear();
    // Raising the generation here keeps a result from before the Clear from being stored once it
    // is asked for again.
    ++generation_;
}

std::size_t ThumbnailMaker::Pending() const {
    const std::lock_guard<std::mutex> guard(lock_);
    // Queued requests plus those being made outside the lock.
    return queue_.size() + busy_;
}

void ThumbnailMaker::Work() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const Request_ request = queue_.back();  // the last asked for first
        queue_.pop_back();
        // Counted so that Pending still includes this request while the lock is released.
        ++busy_;
        // Reading and decoding run without the lock, so Request and Find do not wait on them.
        guard.unlock();
        Thumbnail thumbnail;
        try {
            const std::vector<std::uint8_t> bytes = ReadWholeFile(request.container);
            thumbnail.picture = FittedInto(ShownByClient(bytes, request.kind), side_);
        } catch (const std::exception& failure) {
            // A failure is kept as the thumbnail's text, and Request does not retry it until the
            // container is forgotten.
            thumbnail.failure = failure.what();
        }
        guard.lock();
        --busy_;
        const auto asked = asked_.find(request.container);
        // Stored only if the container is still asked for under this request's generation; after
        // Forget and a new Request, the entry holds a newer generation and this result is dropped.
        const bool current = asked != asked_.end() && asked->second == request.generation;
        if (current) made_[request.container] = std::move(thumbnail);
        if (current && ready_) {
            guard.unlock();
            // Called without the lock, so the callback may call Find or Request.
            ready_();
            guard.lock();
        }
    }
}

}  // namespace quorvane
