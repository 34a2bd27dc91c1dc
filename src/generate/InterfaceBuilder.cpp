#include "generate/InterfaceBuilder.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <chrono>
#include <cmath>
#include <deque>
#include <stdexcept>

#include "generate/ClientCheck.h"
#include "generate/OzjContainer.h"
#include "generate/TextureContainer.h"
#include "generate/TileExport.h"
#include "imaging/JpegSegments.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampler.h"
#include "imaging/Surface.h"
#include "jpeg/cJpeg.h"
#include "platform/FileSystem.h"
#include "platform/NumberedError.h"
#include "platform/ParallelFor.h"
#include "platform/UninitialisedAllocator.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// The files in `folder` whose names equal `name` without regard to letter case.
std::vector<fs::path> FilesNamedIgnoringCase(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (SameNameIgnoringCase(PathText(entry.path().filename()), name)) files.push_back(entry.path());
    return files;
}

// Deletes every file in `folder` whose name equals `name` without regard to
// letter case, as the cleanup must also find the "(Copia)" copies.
void DeleteIgnoringCase(const fs::path& folder, const std::string& name) {
    std::error_code error;
    for (const fs::path& file : FilesNamedIgnoringCase(folder, name)) fs::remove(file, error);
}

// A file at `path` is removed before a fresh one is exported there, because
// exports never replace files. One that cannot be removed fails the tile:
// nothing is made from a stale file.
void RemoveStale(BuilderServices& services, const fs::path& path) {
    if (FileExists(path)) services.RemoveFile(path);
}

// Each file named once: files of one folder under the folder's name, each
// by its own name; a cause that begins with its file's path (as a FileError
// does) keeps only what follows it.
std::string FailureList(const std::vector<std::pair<fs::path, std::string>>& failures) {
    const fs::path folder = failures.empty() ? fs::path() : failures.front().first.parent_path();
    const bool oneFolder = std::all_of(failures.begin(), failures.end(),
                                       [&](const auto& failure) { return failure.first.parent_path() == folder; });
    std::string text = oneFolder ? "Some files could not be written in " + PathText(folder) + ":\n"
                                 : std::string("Some files could not be written:\n");
    for (const auto& [file, cause] : failures) {
        const std::string named = PathText(file) + ": ";
        const bool namesFile = cause.compare(0, named.size(), named) == 0;
        if (!oneFolder && namesFile) {
            text.append("\n").append(cause);
            continue;
        }
        text.append("\n").append(PathText(file.filename())).append(": ");
        text.append(namesFile ? cause.substr(named.size()) : cause);
    }
    return text;
}

}  // namespace

std::vector<fs::path> FilesReplacedByRun(const InterfaceKind& kind, const fs::path& folder) {
    std::vector<fs::path> names;
    // Any file, hidden ones too: better one copy too many than one too few.
    // Regular files only: a link named like a game file is replaced as a
    // link, and what it points to is none of the run's business.
    auto addIfPresent = [&](const fs::path& name) {
        std::error_code error;
        if (fs::is_regular_file(fs::symlink_status(folder / name, error)) &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    for (const Tile& tile : kind.tiles) {
        // By their names on disk: the run replaces a container found under
        // another letter case in place, and the cleanup deletes copies under
        // any letter case.
        if (const auto container = FindIgnoringCase(folder, tile.ContainerName())) addIfPresent(container->filename());
        for (const fs::path& copy : FilesNamedIgnoringCase(folder, tile.CleanupCopyName())) addIfPresent(copy.filename());
    }
    return names;
}

DibBitmap CutTile(const DibBitmap& canvas, const Tile& tile) {
    DibBitmap piece(tile.width, tile.height, 24);
    DrawingSurface from, to;
    from.SelectBitmap(const_cast<DibBitmap*>(&canvas));
    to.SelectBitmap(&piece);
    BitBlt(&to, 0, 0, tile.width, tile.height, &from, tile.x, tile.y);
    return piece;
}

void BuilderServices::RemoveFile(const fs::path& file) { DeleteFileOrThrow(file); }

void BuilderServices::PictureRefused(const PictureRefusal& refusal) {
    ShowMessage(refusal.message, MessageKind::Warning, kProgramTitle);
}

std::string BuilderServices::SuccessMessage(const RunReport&) { return std::string(kSuccessMessage); }

SourceArea FitSourceArea(int pictureWidth, int pictureHeight, int canvasWidth, int canvasHeight, const PictureFit& fit) {
    const std::int64_t pw = pictureWidth, ph = pictureHeight, cw = canvasWidth, ch = canvasHeight;
    SourceArea area{0, 0, pw, ph};
    if (fit.mode != FitMode::Crop) return area;
    // The kept part is centred on the focus and pushed back inside the
    // picture. Rounded down, so the centre keeps the part the centred crop
    // always kept: (overhang) / 2 in whole pixels.
    auto place = [](std::int64_t whole, std::int64_t kept, double focus) {
        const double wanted = std::floor(std::clamp(focus, 0.0, 1.0) * double(whole) - double(kept) / 2.0);
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(wanted), 0, whole - kept);
    };
    if (pw * ch > cw * ph) {
        area.width = std::max<std::int64_t>(1, (ph * cw + ch / 2) / ch);
        area.x = place(pw, area.width, fit.focusX);
    } else {
        area.height = std::max<std::int64_t>(1, (pw * ch + cw / 2) / cw);
        area.y = place(ph, area.height, fit.focusY);
    }
    return area;
}

namespace {

// Where on a canvas the picture goes: the whole canvas, or for Pad the
// centred rectangle of the picture's shape (black bars on the other sides).
struct TargetArea {
    std::int64_t x, y, width, height;
};

TargetArea FitTargetArea(std::int64_t pw, std::int64_t ph, std::int64_t cw, std::int64_t ch, const PictureFit& fit) {
    TargetArea area{0, 0, cw, ch};
    if (fit.mode != FitMode::Pad) return area;
    if (pw * ch > cw * ph) area.height = std::max<std::int64_t>(1, (cw * ph + pw / 2) / pw), area.y = (ch - area.height) / 2;
    else area.width = std::max<std::int64_t>(1, (ch * pw + ph / 2) / ph), area.x = (cw - area.width) / 2;
    return area;
}

}  // namespace

void ScaleOntoCanvas(const DibBitmap& picture, DibBitmap& canvas, const PictureFit& fit) {
    const SourceArea source = FitSourceArea(picture.width(), picture.height(), canvas.width(), canvas.height(), fit);
    const TargetArea target = FitTargetArea(picture.width(), picture.height(), canvas.width(), canvas.height(), fit);
    if (fit.mode == FitMode::Pad) std::fill(canvas.bits(), canvas.bits() + canvas.sizeInBytes(), 0);
    DrawingSurface from, to;
    from.SelectBitmap(const_cast<DibBitmap*>(&picture));
    to.SelectBitmap(&canvas);
    to.SetStretchBltMode(kStretchHalftone);
    StretchBlt(&to, int(target.x), int(target.y), int(target.width), int(target.height), &from, int(source.x),
               int(source.y), int(source.width), int(source.height));
}

void ScaleOntoCanvases(const DibBitmap& picture, std::span<DibBitmap* const> canvases, const PictureFit& fit) {
    bool shared = fit.mode != FitMode::Crop && picture.bitCount() == 24 && !picture.empty();
    for (const DibBitmap* canvas : canvases) shared = shared && canvas->bitCount() == 24 && !canvas->empty();
    if (!shared) {
        for (DibBitmap* canvas : canvases) ScaleOntoCanvas(picture, *canvas, fit);
        return;
    }
    // The whole picture onto each canvas's target area, as StretchBlt's
    // smooth mode resamples it.
    auto rowsOf = [](const DibBitmap& bitmap, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
        return PixelRows{const_cast<std::uint8_t*>(bitmap.row(int(y))) + 3 * std::ptrdiff_t(x),
                         -std::ptrdiff_t(bitmap.stride()), int(width), int(height)};
    };
    std::vector<PixelRows> targets;
    for (DibBitmap* canvas : canvases) {
        const TargetArea target = FitTargetArea(picture.width(), picture.height(), canvas->width(), canvas->height(), fit);
        if (fit.mode == FitMode::Pad) std::fill(canvas->bits(), canvas->bits() + canvas->sizeInBytes(), 0);
        targets.push_back(rowsOf(*canvas, target.x, target.y, target.width, target.height));
    }
    ResampleSmoothOnto(rowsOf(picture, 0, 0, picture.width(), picture.height()), targets);
}

InterfaceBuilder::InterfaceBuilder(fs::path programFolder, BuilderServices& services)
    : programFolder_(std::move(programFolder)),
      workImagePath_(programFolder_ / "Data" / "imgtemp.tkw"),  // Kept: a JPEG despite .tkw, as users see it
      scratchFolder_(programFolder_),
      services_(services) {}

void InterfaceBuilder::Warn(const std::string& text) { services_.ShowMessage(text, MessageKind::Warning, kProgramTitle); }

bool InterfaceBuilder::ChoosePicture(const fs::path& picture) {
    picturePath_ = picture;
    const std::optional<PictureRefusal> refusal = MakeWorkingImage(false);
    if (refusal) services_.PictureRefused(*refusal);
    return !refusal;
}

std::optional<PictureRefusal> InterfaceBuilder::MakeWorkingImage(bool mayReuse) {
    workingImageSource_.clear();
    const fs::path workingFolder = workImagePath_.parent_path();
    auto workingImageFailure = [&](const std::string& cause) {
        return PictureRefusal{workImagePath_, cause,
                              "The working image could not be made from " + PathText(picturePath_) + ".\n\n" +
                                  PathText(workImagePath_) + ": " + cause};
    };
    // The program's working folder, made again when someone removed it.
    std::error_code notMade;
    fs::create_directories(workingFolder, notMade);
    if (!fs::is_directory(workingFolder, notMade))
        return PictureRefusal{workingFolder, "the working folder is missing and cannot be made" +
                                                 (notMade ? ": " + notMade.message() : std::string()),
                              "The working folder " + PathText(workingFolder) +
                                  " is missing and cannot be made, so no picture can be used." +
                                  (notMade ? "\n\n" + notMade.message() : std::string())};
    try {
        RemoveStale(services_, workImagePath_);
    } catch (const FileError& error) {
        return PictureRefusal{workImagePath_, "an older working image is in the way: " + std::string(error.what()),
                              "The working image could not be made from " + PathText(picturePath_) +
                                  ": an older working image is in the way.\n\n" + std::string(error.what())};
    }
    // What stands where the working image goes when it cannot be written.
    auto notReplaced = [&] {
        std::error_code error;
        const fs::file_status there = fs::symlink_status(workImagePath_, error);
        return workingImageFailure(fs::is_directory(there) ? "a folder of that name is in its place"
                                   : fs::exists(there)     ? "something of that name is in its place"
                                                           : "it could not be put in place");
    };
    try {
        services_.StepStarted(BuilderStep::ReadingPicture);
        std::vector<std::uint8_t> pictureBytes = ReadWholeFile(picturePath_);
        const PictureDigest digest{pictureBytes.size(),
                                   std::hash<std::string_view>{}(std::string_view(
                                       reinterpret_cast<const char*>(pictureBytes.data()), pictureBytes.size()))};
        if (mayReuse && !encodedWorkingImage_.empty() && encodedPicture_ == digest) {
            if (!WriteNewWorkingFile(workImagePath_, encodedWorkingImage_)) return notReplaced();
            workingImageSource_ = picturePath_;
            return std::nullopt;
        }
        EncodedCanvas encoded;
        {
            // The decoded working image of an earlier picture is not needed
            // any more: its memory before this picture's.
            picBuffer_ = DibBitmap();
            picBufferVersion_ = 0;
            services_.StepStarted(BuilderStep::DecodingPicture);
            // A game container's picture serves as well: the one inside.
            DibBitmap picture = DecodePicture(PictureInside(pictureBytes));
            pictureBytes = std::vector<std::uint8_t>();  // its memory, not just its bytes
            WriteScratchBitmap(picture, scratchFolder_);
            services_.StepStarted(BuilderStep::MakingWorkingImage);
            encoded = EncodeCanvasKeepingDecode(std::move(picture), jpegSettings_);
        }
        // A working file: the next choice or run makes it again if it is lost.
        if (!WriteNewWorkingFile(workImagePath_, encoded.jpeg)) return notReplaced();
        encodedPicture_ = digest;
        encodedWorkingImage_ = std::move(encoded.jpeg);
        ++workingImageVersion_;
        workingImageSource_ = picturePath_;
        // What a run would decode from the file, had without decoding it.
        if (encoded.decoded) {
            picBuffer_ = std::move(*encoded.decoded);
            picBufferVersion_ = workingImageVersion_;
        }
        return std::nullopt;
    } catch (const FileError& error) {
        const std::string what = error.what(), named = PathText(error.file()) + ": ";
        const std::string cause = what.compare(0, named.size(), named) == 0 ? what.substr(named.size()) : what;
        if (error.file() != picturePath_) return workingImageFailure(what);
        return PictureRefusal{error.file(), cause, "The picture could not be used.\n\n" + what};
    } catch (const std::exception& error) {  // PictureError, NumberedError
        return PictureRefusal{picturePath_, error.what(),
                              "The picture " + PathText(picturePath_) + " could not be used: " + error.what() + "."};
    }
}

RunReport InterfaceBuilder::Run(RunProcedure procedure, std::int16_t variantCode) {
    const InterfaceKind* kind = KindForRun(procedure, variantCode);
    if (!kind) return {};
    const InterfaceKind* const kinds[] = {kind};
    return RunKinds(kinds, kind->folderPromptTitle);
}

RunReport InterfaceBuilder::RunKinds(std::span<const InterfaceKind* const> kinds, std::string_view promptTitle) {
    RunReport report;
    if (kinds.empty()) return report;
    const fs::path folder = services_.BrowseForFolder(promptTitle);
    if (folder.empty()) return report;
    report = WriteKinds(kinds, folder);
    report.ran = true;
    return report;
}

namespace {

// Why a run cannot have its working picture: the message it shows and the
// file it names in its report.
struct WorkingPictureUnavailable : std::runtime_error {
    WorkingPictureUnavailable(fs::path about, const std::string& why) : std::runtime_error(why), file(std::move(about)) {}
    fs::path file;
};

}  // namespace

const DibBitmap& InterfaceBuilder::WorkingPicture() {
    // A run encodes only the picture the window names. The working image on
    // disk serves when this builder made it from that picture and it still
    // holds what was written; otherwise (deleted by the last run, left from
    // an earlier picture whose replacement failed, or changed by someone
    // else) it is made again, or the run says why it cannot be.
    // The file is compared with the bytes written, not read whole: the run
    // then decodes those bytes, which are the file's.
    const bool current = !picturePath_.empty() && workingImageSource_ == picturePath_ &&
                         FileHoldsExactly(workImagePath_, encodedWorkingImage_);
    if (!current) {
        if (picturePath_.empty()) throw WorkingPictureUnavailable(picturePath_, "No picture has been chosen.");
        if (const std::optional<PictureRefusal> refusal = MakeWorkingImage(true))
            throw WorkingPictureUnavailable(refusal->file, refusal->message);
    }
    try {
        // The header is all the reader needs: a large stream is not copied for it.
        imageInfo_.ReadImageInfo(JpegHeaderBytes(encodedWorkingImage_));
        // The same bytes decode to the same pixels: the buffer from an earlier
        // run of the same working image serves again.
        if (picBufferVersion_ != workingImageVersion_ || picBuffer_.empty()) {
            picBufferVersion_ = 0;
            picBuffer_ = DibBitmap();  // its memory before the next picture's
            picBuffer_ = DecodePictureWeMade(encodedWorkingImage_);  // bytes this builder encoded
            picBufferVersion_ = workingImageVersion_;
        }
        if (imageInfo_.Width() != picBuffer_.width() || imageInfo_.Height() != picBuffer_.height())
            throw PictureError("its header and its pixels disagree about its size");
    } catch (const std::exception& error) {
        throw WorkingPictureUnavailable(
            workImagePath_, "The working image " + PathText(workImagePath_) + " could not be read: " + error.what());
    }
    return picBuffer_;
}

DibBitmap InterfaceBuilder::KindCanvas(const DibBitmap& picture, const InterfaceKind& kind) const {
    if (canvasMaker_) {
        DibBitmap canvas = canvasMaker_(picture, kind);
        assert(canvas.width() == kind.canvasWidth && canvas.height() == kind.canvasHeight);
        return canvas;
    }
    DibBitmap canvas(kind.canvasWidth, kind.canvasHeight, 24);
    ScaleOntoCanvas(picture, canvas, fit_);
    return canvas;
}

std::vector<std::uint8_t> InterfaceBuilder::EncodeTile(const DibBitmap& tile) const {
    return EncodeCanvasAsJpeg(tile, jpegSettings_);
}

DibBitmap InterfaceBuilder::DecodedTile(const DibBitmap& tile) const { return DecodedAsEncoded(tile, jpegSettings_); }

RunReport InterfaceBuilder::WriteKinds(std::span<const InterfaceKind* const> kinds, const fs::path& folder) {
    RunReport report;
    const DibBitmap* picture = nullptr;
    try {
        picture = &WorkingPicture();
    } catch (const WorkingPictureUnavailable& unavailable) {
        report.failures.emplace_back(unavailable.file, unavailable.what());
        Warn(std::string(unavailable.what()) + "\n\nNo file was written.");
        return report;
    }

    // Found before anything is replaced: what would stop the run half-way,
    // or leave a stale twin the client may load instead.
    if (const FolderObstacles obstacles = FindObstacles(folder, kinds);
        !obstacles.notRegular.empty() || (!obstacles.twins.empty() && !replacesTwins_)) {
        const std::string described = DescribeObstacles(obstacles);
        report.failures.emplace_back(folder, described);
        Warn("Nothing was replaced in " + PathText(folder) + ":\n\n" + described +
             ".\n\nMove away what is not a game file, and remove the copy of a game file that should not be there.");
        return report;
    }

    if (keepsBackups_) {
        std::vector<fs::path> replaced;
        for (const InterfaceKind* kind : kinds)
            for (const fs::path& name : FilesReplacedByRun(*kind, folder))
                if (std::find(replaced.begin(), replaced.end(), name) == replaced.end()) replaced.push_back(name);
        try {
            report.backup = BackUpBeforeReplacing(folder, replaced, std::chrono::system_clock::now());
        } catch (const FileError& error) {
            report.failures.emplace_back(folder / kBackupFolderName, error.what());
            Warn("The files this run would replace in " + PathText(folder) +
                 " could not be backed up, so none was replaced.\n\n" + error.what());
            return report;
        }
    }

    services_.StepStarted(BuilderStep::ScalingPicture);
    MakeCanvases(kinds, *picture);
    std::deque<EncodedTile> encodedTiles;
    for (const InterfaceKind* kind : kinds) WriteKind(*kind, CanvasOf(*kind), folder, encodedTiles, report);

    large_block::ReleaseKept();  // the window stays open: no idle picture-size block
    std::error_code ignored;
    fs::remove(workImagePath_, ignored);
    fs::remove(programFolder_ / kScratchBitmapName, ignored);
    // A run that wrote the same bytes replaced nothing: no backup of it.
    if (report.backup && !DropUnchanged(folder, *report.backup)) report.backup.reset();

    if (report.failures.empty()) {
        services_.ShowMessage(services_.SuccessMessage(report), MessageKind::Information, kProgramTitle);
    } else {
        std::string text = FailureList(report.failures);
        if (report.backup)
            text += "\n\nThe files it replaced are kept in " + PathText(report.backup->folder) + ".";
        Warn(text);
    }
    return report;
}

void InterfaceBuilder::MakeCanvases(std::span<const InterfaceKind* const> kinds, const DibBitmap& picture) {
    // Runs scale the working picture; canvases are reused only for it.
    assert(&picture == &picBuffer_);
    std::erase_if(madeCanvases_, [&](const MadeCanvas& made) { return made.pictureVersion != picBufferVersion_; });
    const std::size_t firstNew = madeCanvases_.size();
    for (const InterfaceKind* kind : kinds) {
        const bool made = std::any_of(madeCanvases_.begin(), madeCanvases_.end(),
                                      [&](const MadeCanvas& c) { return c.Serves(picBufferVersion_, *kind); });
        if (made) continue;
        // A canvas maker's canvases are made one by one; scaled ones below, together.
        madeCanvases_.push_back({picBufferVersion_, kind->canvasWidth, kind->canvasHeight, kind->placement,
                                 canvasMaker_ ? KindCanvas(picture, *kind)
                                              : DibBitmap(kind->canvasWidth, kind->canvasHeight, 24)});
    }
    if (canvasMaker_) return;
    std::vector<DibBitmap*> fresh;
    for (std::size_t i = firstNew; i < madeCanvases_.size(); ++i) fresh.push_back(&madeCanvases_[i].canvas);
    ScaleOntoCanvases(picture, fresh, fit_);
}

const DibBitmap& InterfaceBuilder::CanvasOf(const InterfaceKind& kind) const {
    const auto made = std::find_if(madeCanvases_.begin(), madeCanvases_.end(),
                                   [&](const MadeCanvas& c) { return c.Serves(picBufferVersion_, kind); });
    assert(made != madeCanvases_.end());
    return made->canvas;
}

void InterfaceBuilder::WriteKind(const InterfaceKind& kind, const DibBitmap& canvas, const fs::path& folder,
                                 std::deque<EncodedTile>& encodedTiles, RunReport& report) {
    std::vector<DibBitmap> tiles;
    for (const Tile& tile : kind.tiles) tiles.push_back(CutTile(canvas, tile));

    auto written = [&](const fs::path& file) {
        report.written.push_back(file);
        services_.FileWritten(file);
    };
    // Each tile is encoded once in a run: the intermediate JPEG and the copy
    // are the same stream (the encoder is deterministic), and so are the
    // tiles of another kind cut from the same canvas (the loading screens').
    std::vector<const std::vector<std::uint8_t>*> encoded(tiles.size());
    auto encode = [&](std::size_t i) -> const std::vector<std::uint8_t>& {
        if (encoded[i]) return *encoded[i];
        WriteScratchBitmap(tiles[i], scratchFolder_);
        const Tile& tile = kind.tiles[i];
        const auto earlier = std::find_if(encodedTiles.begin(), encodedTiles.end(), [&](const EncodedTile& e) {
            return e.canvas == &canvas && e.x == tile.x && e.y == tile.y && e.width == tile.width &&
                   e.height == tile.height;
        });
        if (earlier != encodedTiles.end()) return *(encoded[i] = &earlier->jpeg);
        encodedTiles.push_back({&canvas, tile.x, tile.y, tile.width, tile.height, EncodeTile(tiles[i])});
        return *(encoded[i] = &encodedTiles.back().jpeg);
    };
    // In tile order: the progress, and each tile encoded into its
    // intermediate JPEG, which lives only until it is wrapped (no need to
    // wait for the disk).
    const std::size_t count = tiles.size();
    std::vector<fs::path> jpegs(count), containers(count);
    std::vector<std::optional<std::string>> failures(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Tile& tile = kind.tiles[i];
        jpegs[i] = programFolder_ / tile.JpegName();
        // A container under another letter case is the one the client loads
        // on Windows: replace it under its own name rather than beside it.
        containers[i] =
            FindIgnoringCase(folder, tile.ContainerName()).value_or(folder / PathFromUtf8(tile.ContainerName()));
        services_.TileStarted(kind, i);
        try {
            RemoveStale(services_, jpegs[i]);
            if (!WriteNewWorkingFile(jpegs[i], encode(i)))
                throw FileError(jpegs[i], "an older file of this name is in the way");
        } catch (const std::exception& error) {
            failures[i] = error.what();
        }
    }
    // Side by side: each container replaces a game file only once it is on
    // the disk, and the waits for the disk overlap.
    ParallelFor(static_cast<long>(count), 1, [&](long first, long end, int) {
        for (long i = first; i < end; ++i) {
            if (failures[i]) continue;
            try {
                ConvertJpegToOzj(jpegs[i], containers[i]);
            } catch (const std::exception& error) {
                failures[i] = error.what();
            }
        }
    });
    for (std::size_t i = 0; i < count; ++i) {
        if (failures[i]) report.failures.emplace_back(containers[i], *failures[i]);
        else written(containers[i]);
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const std::string copyName(kind.tiles[i].copyName);
        const fs::path copy = FindIgnoringCase(folder, copyName).value_or(folder / PathFromUtf8(copyName));
        try {
            RemoveStale(services_, copy);
            // Copies the run deletes again are working files; kept ones are results.
            const bool isNew = kind.keepsTileCopies ? WriteNewFile(copy, encode(i)) : WriteNewWorkingFile(copy, encode(i));
            if (!isNew) throw FileError(copy, "an older file of this name could not be removed");
            if (kind.keepsTileCopies) written(copy);
        } catch (const std::exception& error) {
            // Other kinds delete their copies again below; only kept copies are results.
            if (kind.keepsTileCopies) report.failures.emplace_back(copy, error.what());
        }
    }

    if (!kind.keepsTileCopies)
        for (const Tile& tile : kind.tiles) DeleteIgnoringCase(folder, tile.CleanupCopyName());
}

}  // namespace quorvane
