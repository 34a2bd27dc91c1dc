// The interface builder: turns the working image into the game files of one
// interface kind in a folder the user picks. The GUI and qvn drive the same
// runs; what differs between them (the folder prompt, message boxes,
// progress) comes through BuilderServices.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "generate/InterfaceKinds.h"
#include "generate/TileExport.h"
#include "imaging/Dib.h"
#include "imaging/clsImage.h"

namespace quorvane {

class BuilderServices {
public:
    virtual ~BuilderServices() = default;
    // The chosen folder, or an empty path when the user cancels.
    virtual std::filesystem::path BrowseForFolder(std::string_view title) = 0;
    virtual void ShowMessage(std::string_view text, int style, std::string_view title) = 0;
    // Called for every game file or tile copy written.
    virtual void FileWritten(const std::filesystem::path&) {}
    // Called before tile `index` (from 0) of `kind` is encoded.
    virtual void TileStarted(const InterfaceKind&, std::size_t /*index*/) {}
    // Deletes a file found where a JPEG is about to be written (an old
    // intermediate JPEG, tile copy or working image); throws FileError when
    // it cannot. Tests override it to imitate a file that cannot be deleted.
    virtual void RemoveFile(const std::filesystem::path& file);
};

// How the picture meets a canvas of another shape. The GUI always stretches.
enum class FitMode {
    Stretch,  // fill the canvas, distorting the picture
    Crop,     // fill the canvas, cutting the picture's overhanging edges
    Pad,      // show the whole picture, black bars on the remaining sides
};

struct RunReport {
    bool ran = false;  // false: cancelled, or a variant code the procedure does not accept
    std::vector<std::filesystem::path> written;
    std::vector<std::pair<std::filesystem::path, std::string>> failures;  // file, cause
};

class InterfaceBuilder {
public:
    InterfaceBuilder(std::filesystem::path programFolder, BuilderServices& services);

    const std::filesystem::path& WorkImagePath() const { return workImagePath_; }
    // The picture the working image is made from (the main window's file box).
    const std::filesystem::path& PicturePath() const { return picturePath_; }
    void SetFitMode(FitMode mode) { fit_ = mode; }
    // How the working image and the tiles are encoded.
    void SetJpegSettings(const TileJpegSettings& settings) {
        if (!(settings == jpegSettings_)) encodedPicture_.clear(), encodedWorkingImage_.clear();
        jpegSettings_ = settings;
    }
    // How the working image becomes a kind's canvas (of the kind's size). By
    // default it is scaled onto the canvas by the fit mode; qvn's title
    // screen cuts each kind from its band of one screen instead.
    using CanvasMaker = std::function<DibBitmap(const DibBitmap& picture, const InterfaceKind& kind)>;
    void SetCanvasMaker(CanvasMaker maker) { canvasMaker_ = std::move(maker); }
    // Whether exports leave the scratch bitmap in the program folder (the
    // desktop program's behaviour); a private program folder can do without.
    void SetWritesScratchBitmap(bool writes) { scratchFolder_ = writes ? programFolder_ : std::filesystem::path(); }

    // Makes `picture` the working image. A picture that cannot be decoded,
    // or a working image that cannot be replaced, is reported and leaves no
    // working image; returns whether the working image was made.
    bool ChoosePicture(const std::filesystem::path& picture);

    RunReport MakeHeadboard(std::int16_t variantCode) { return Run(RunProcedure::MakeHeadboard, variantCode); }
    RunReport MakeLoading(std::int16_t variantCode) { return Run(RunProcedure::MakeLoading, variantCode); }
    RunReport MakeFooter(std::int16_t variantCode) { return Run(RunProcedure::MakeFooter, variantCode); }
    RunReport MakeLoad(std::int16_t variantCode) { return Run(RunProcedure::MakeLoad, variantCode); }
    RunReport Run(RunProcedure procedure, std::int16_t variantCode);

private:
    // Empty on success, otherwise what went wrong. `mayReuse`: when the
    // picture's bytes are those last encoded, write that encoding again
    // instead of encoding anew (the encoder is deterministic).
    std::string MakeWorkingImage(bool mayReuse);
    void Warn(const std::string& text);

    std::filesystem::path programFolder_, workImagePath_, picturePath_, scratchFolder_;
    BuilderServices& services_;
    FitMode fit_ = FitMode::Stretch;
    TileJpegSettings jpegSettings_;
    CanvasMaker canvasMaker_;
    clsImage imageInfo_;
    // The picture the working image on disk was made from by this builder
    // (empty when none is, or when making one failed part-way).
    std::filesystem::path workingImageSource_;
    // The last picture encoded and its working image; the decoded working
    // image (the window's picture buffer) and the bytes it was decoded from.
    std::vector<std::uint8_t> encodedPicture_, encodedWorkingImage_;
    DibBitmap picBuffer_;
    std::vector<std::uint8_t> picBufferSource_;
};

// The names of the files in `folder` that a run of `kind` would replace or
// delete: its containers and its tile copies under any letter case. Only
// files present are named.
std::vector<std::filesystem::path> FilesReplacedByRun(const InterfaceKind& kind, const std::filesystem::path& folder);

// Scales `picture` onto the whole of `canvas` by `fit`, smoothly resampled.
void ScaleOntoCanvas(const DibBitmap& picture, DibBitmap& canvas, FitMode fit);

}  // namespace quorvane
