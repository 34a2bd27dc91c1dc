// The interface builder: turns the working image into the game files of one
// interface kind in a folder the user picks. The GUI and qvn drive the same
// runs; what differs between them (the folder prompt, message boxes,
// progress) comes through BuilderServices.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generate/GameFileBackup.h"
#include "generate/InterfaceKinds.h"
#include "generate/TileExport.h"
#include "imaging/Dib.h"
#include "imaging/clsImage.h"

namespace quorvane {

struct RunReport;

// The long steps of choosing a picture and of a run, in the order they come.
enum class BuilderStep {
    ReadingPicture,       // the picture's file is read
    DecodingPicture,      // its pixels are decoded
    MakingWorkingImage,   // they are encoded into the working image
    ScalingPicture,       // the working picture is placed on the kinds' canvases
};

// Why a picture could not become the working image: the file at fault and
// the cause in a few words (for a message line that names the file first),
// and the whole message the window shows.
struct PictureRefusal {
    std::filesystem::path file;
    std::string cause;
    std::string message;
};

class BuilderServices {
public:
    virtual ~BuilderServices() = default;
    // The chosen folder, or an empty path when the user cancels.
    virtual std::filesystem::path BrowseForFolder(std::string_view title) = 0;
    virtual void ShowMessage(std::string_view text, MessageKind kind, std::string_view title) = 0;
    // A picture chosen that could not become the working image; by default
    // its message is shown as a warning.
    virtual void PictureRefused(const PictureRefusal& refusal);
    // Called for every game file or tile copy written.
    virtual void FileWritten(const std::filesystem::path&) {}
    // Called as each step begins.
    virtual void StepStarted(BuilderStep) {}
    // Called before tile `index` (from 0) of `kind` is encoded.
    virtual void TileStarted(const InterfaceKind&, std::size_t /*index*/) {}
    // Deletes a file found where a JPEG is about to be written (an old
    // intermediate JPEG, tile copy or working image); throws FileError when
    // it cannot. Tests override it to imitate a file that cannot be deleted.
    virtual void RemoveFile(const std::filesystem::path& file);
    // The message a run that wrote everything ends with.
    virtual std::string SuccessMessage(const RunReport& report);
};

// How the picture meets a canvas of another shape. The main window
// stretches until the user chooses otherwise.
enum class FitMode {
    Stretch,  // fill the canvas, distorting the picture
    Crop,     // fill the canvas, cutting the picture's overhanging edges
    Pad,      // show the whole picture, black bars on the remaining sides
};

// A fit and, for Crop, which part of the picture is kept: the point
// (focusX, focusY), as fractions of the picture's width and height, that
// the kept part is centred on as far as the picture reaches. The centre
// (0.5, 0.5) keeps the middle.
struct PictureFit {
    FitMode mode = FitMode::Stretch;
    double focusX = 0.5, focusY = 0.5;

    PictureFit() = default;
    PictureFit(FitMode fitMode, double x = 0.5, double y = 0.5) : mode(fitMode), focusX(x), focusY(y) {}
    bool operator==(const PictureFit&) const = default;
};

struct RunReport {
    bool ran = false;  // false: cancelled, or a variant code the procedure does not accept
    std::vector<std::filesystem::path> written;
    std::vector<std::pair<std::filesystem::path, std::string>> failures;  // file, cause
    // The files the run replaced, kept before it wrote (when the builder
    // keeps backups and the run changed any file that was there).
    std::optional<Backup> backup;
};

class InterfaceBuilder {
public:
    InterfaceBuilder(std::filesystem::path programFolder, BuilderServices& services);

    const std::filesystem::path& WorkImagePath() const { return workImagePath_; }
    // The picture the working image is made from (the main window's file box).
    const std::filesystem::path& PicturePath() const { return picturePath_; }
    void SetFitMode(FitMode mode) { SetFit(PictureFit(mode)); }
    void SetFit(const PictureFit& fit) {
        fit_ = fit;
        madeCanvases_.clear();
    }
    const PictureFit& Fit() const { return fit_; }
    // How the working image and the tiles are encoded.
    void SetJpegSettings(const TileJpegSettings& settings) {
        if (!(settings == jpegSettings_)) encodedPicture_.reset(), encodedWorkingImage_.clear(), ++workingImageVersion_;
        jpegSettings_ = settings;
    }
    // How the working image becomes a kind's canvas (of the kind's size). By
    // default it is scaled onto the canvas by the fit; the title screen
    // cuts each kind from its band of one screen instead (TitleScreenRun.h).
    // An empty maker restores the default.
    using CanvasMaker = std::function<DibBitmap(const DibBitmap& picture, const InterfaceKind& kind)>;
    void SetCanvasMaker(CanvasMaker maker) {
        canvasMaker_ = std::move(maker);
        madeCanvases_.clear();
    }
    // Whether exports leave the scratch bitmap in the program folder (the
    // desktop program's behaviour); a private program folder can do without.
    void SetWritesScratchBitmap(bool writes) { scratchFolder_ = writes ? programFolder_ : std::filesystem::path(); }
    // Whether a run first backs up the game files it is about to replace in
    // the chosen folder (GameFileBackup.h), and stops without replacing any
    // when that fails. qvn makes its own backup across all kinds of a command.
    void SetKeepsBackups(bool keeps) { keepsBackups_ = keeps; }
    // Whether a run goes ahead where a game file is in the folder twice,
    // under names that differ only in letter case (it replaces one; the
    // caller removes the others). By default such a folder is refused, as
    // one with a folder, link or pipe under a game file's name always is.
    void SetReplacesTwins(bool replaces) { replacesTwins_ = replaces; }

    // Makes `picture` the working image. A picture that cannot be decoded,
    // or a working image that cannot be replaced, is reported and leaves no
    // working image; returns whether the working image was made.
    bool ChoosePicture(const std::filesystem::path& picture);

    RunReport MakeHeadboard(std::int16_t variantCode) { return Run(RunProcedure::MakeHeadboard, variantCode); }
    RunReport MakeLoading(std::int16_t variantCode) { return Run(RunProcedure::MakeLoading, variantCode); }
    RunReport MakeFooter(std::int16_t variantCode) { return Run(RunProcedure::MakeFooter, variantCode); }
    RunReport MakeLoad(std::int16_t variantCode) { return Run(RunProcedure::MakeLoad, variantCode); }
    RunReport Run(RunProcedure procedure, std::int16_t variantCode);
    // Writes the game files of every kind of `kinds` into `folder` after one
    // prompt titled `promptTitle`, and ends with one message.
    RunReport RunKinds(std::span<const InterfaceKind* const> kinds, std::string_view promptTitle);

    // The working image decoded, made again first when it does not hold the
    // picture the window names (as a run does). Throws std::runtime_error
    // with the message a run would show when it cannot be had.
    const DibBitmap& WorkingPicture();
    // The canvas of `kind` made from `picture` as a run makes it.
    DibBitmap KindCanvas(const DibBitmap& picture, const InterfaceKind& kind) const;
    // A tile of a canvas encoded as a run encodes it (the bytes of the JPEG
    // that is wrapped into the container).
    std::vector<std::uint8_t> EncodeTile(const DibBitmap& tile) const;
    // That tile's pixels as a run gives them (TileExport.h: DecodedAsEncoded).
    DibBitmap DecodedTile(const DibBitmap& tile) const;

private:
    RunReport WriteKinds(std::span<const InterfaceKind* const> kinds, const std::filesystem::path& folder);
    // The canvas of every kind of `kinds` in madeCanvases_, those made anew
    // made together (canvases of one width share the work across the picture).
    void MakeCanvases(std::span<const InterfaceKind* const> kinds, const DibBitmap& picture);
    const DibBitmap& CanvasOf(const InterfaceKind& kind) const;
    // A tile encoded earlier in the run: the canvas and the part of it.
    struct EncodedTile {
        const DibBitmap* canvas;
        int x, y, width, height;
        std::vector<std::uint8_t> jpeg;
    };
    void WriteKind(const InterfaceKind& kind, const DibBitmap& canvas, const std::filesystem::path& folder,
                   std::deque<EncodedTile>& encodedTiles, RunReport& report);
    // Nothing on success, otherwise what went wrong. `mayReuse`: when the
    // picture's bytes are those last encoded, write that encoding again
    // instead of encoding anew (the encoder is deterministic).
    std::optional<PictureRefusal> MakeWorkingImage(bool mayReuse);
    void Warn(const std::string& text);

    std::filesystem::path programFolder_, workImagePath_, picturePath_, scratchFolder_;
    BuilderServices& services_;
    PictureFit fit_;
    bool keepsBackups_ = false;
    bool replacesTwins_ = false;
    TileJpegSettings jpegSettings_;
    CanvasMaker canvasMaker_;
    clsImage imageInfo_;
    // The picture the working image on disk was made from by this builder
    // (empty when none is, or when making one failed part-way).
    std::filesystem::path workingImageSource_;
    // The last picture encoded and its working image, counted as it changes;
    // the decoded working image (the window's picture buffer) and which of
    // the working images it holds (0: none).
    // The picture is remembered by its size and a digest of its bytes: a
    // large picture's bytes would otherwise stay in memory beside its pixels.
    struct PictureDigest {
        std::size_t size = 0;
        std::size_t digest = 0;
        bool operator==(const PictureDigest&) const = default;
    };
    std::optional<PictureDigest> encodedPicture_;
    std::vector<std::uint8_t> encodedWorkingImage_;
    std::uint64_t workingImageVersion_ = 1;
    DibBitmap picBuffer_;
    std::uint64_t picBufferVersion_ = 0;
    // The canvases the last run made, and what each was made of: kinds of
    // one size and placement (the two loading screens) have the same canvas,
    // and a later run of the same picture serves from them.
    struct MadeCanvas {
        std::uint64_t pictureVersion;  // picBufferVersion_ when it was made
        int width, height;
        ScreenPlacement placement;
        DibBitmap canvas;
        bool Serves(std::uint64_t version, const InterfaceKind& kind) const {
            return pictureVersion == version && width == kind.canvasWidth && height == kind.canvasHeight &&
                   placement == kind.placement;
        }
    };
    std::vector<MadeCanvas> madeCanvases_;
};

// The names of the files in `folder` that a run of `kind` would replace or
// delete: its containers and its tile copies under any letter case. Only
// files present are named.
std::vector<std::filesystem::path> FilesReplacedByRun(const InterfaceKind& kind, const std::filesystem::path& folder);

// Cuts `tile` out of a kind's canvas.
DibBitmap CutTile(const DibBitmap& canvas, const Tile& tile);

// Scales `picture` onto the whole of `canvas` by `fit`, smoothly resampled.
void ScaleOntoCanvas(const DibBitmap& picture, DibBitmap& canvas, const PictureFit& fit);

// ScaleOntoCanvas onto each of `canvases`, with the same pixels; canvases of
// one width share the resampling across the picture.
void ScaleOntoCanvases(const DibBitmap& picture, std::span<DibBitmap* const> canvases, const PictureFit& fit);

// The part of `picture` (x, y, width, height) that Crop keeps on a canvas of
// canvasWidth × canvasHeight; the whole picture for the other fits.
struct SourceArea {
    std::int64_t x, y, width, height;
};
SourceArea FitSourceArea(int pictureWidth, int pictureHeight, int canvasWidth, int canvasHeight, const PictureFit& fit);

}  // namespace quorvane
