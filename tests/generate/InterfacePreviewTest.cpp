// The fit's crop position, the preview built by a run's pipeline, the title
// screen in one run, and the backups a builder keeps.
#include "generate/InterfacePreview.h"

#include <gtest/gtest.h>

#include "generate/GameFileBackup.h"
#include "generate/InterfaceBuilder.h"
#include "generate/OzjContainer.h"
#include "generate/TileExport.h"
#include "generate/TitleScreen.h"
#include "generate/TitleScreenRun.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "platform/FileSystem.h"
#include "support/Psnr.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::RampPicture;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class Services : public BuilderServices {
public:
    fs::path answer;
    std::vector<std::string> prompts, messages;
    fs::path BrowseForFolder(std::string_view title) override {
        prompts.emplace_back(title);
        return answer;
    }
    void ShowMessage(std::string_view text, MessageKind, std::string_view) override { messages.emplace_back(text); }
    std::string SuccessMessage(const RunReport& report) override {
        return BuilderServices::SuccessMessage(report) + (report.backup ? "\nkept in " + PathText(report.backup->folder) : "");
    }
};

struct Fixture {
    TempFolder program, destination, pictures;
    Services services;
    InterfaceBuilder builder{program.path(), services};
    Fixture() {
        fs::create_directory(program / "Data");
        services.answer = destination.path();
    }
    void Choose(const DibBitmap& picture) {
        const fs::path file = pictures / "picture.bmp";
        WriteBytes(file, WriteBmp24(picture));
        ASSERT_TRUE(builder.ChoosePicture(file));
    }
};

// What qvn preview puts together from a folder's containers.
DibBitmap AssembleFromFolder(const InterfaceKind& kind, const fs::path& folder) {
    DibBitmap canvas(kind.canvasWidth, kind.canvasHeight, 24);
    for (const Tile& tile : kind.tiles) {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(folder / tile.ContainerName());
        PlaceTileJpeg(canvas, tile, ReadOzjTolerantly(bytes).jpeg);
    }
    return canvas;
}

TEST(PictureFit, TheFocusPlacesTheCroppedPartInsideThePicture) {
    struct Case {
        int pw, ph, cw, ch;
        PictureFit fit;
        SourceArea expected;
    };
    const Case cases[] = {
        // 1600×900 onto 1280×1024: 1125 of the width kept.
        {1600, 900, 1280, 1024, {FitMode::Crop}, {237, 0, 1125, 900}},  // the centred crop: 475 / 2 rounded down
        {1600, 900, 1280, 1024, {FitMode::Crop, 0.0, 0.5}, {0, 0, 1125, 900}},
        {1600, 900, 1280, 1024, {FitMode::Crop, 1.0, 0.5}, {475, 0, 1125, 900}},
        {1600, 900, 1280, 1024, {FitMode::Crop, 0.4, 0.0}, {77, 0, 1125, 900}},  // 640 - 562.5 = 77.5, down
        {1600, 900, 1280, 1024, {FitMode::Crop, 0.2, 0.9}, {0, 0, 1125, 900}},   // pushed back inside
        // A tall picture onto a wide canvas: the focus moves down the picture.
        {300, 600, 1280, 735, {FitMode::Crop, 0.5, 0.0}, {0, 0, 300, 172}},
        {300, 600, 1280, 735, {FitMode::Crop, 0.5, 1.0}, {0, 428, 300, 172}},
        {300, 600, 1280, 735, {FitMode::Crop, 0.5, 0.5}, {0, 214, 300, 172}},
        // Other fits take the whole picture, whatever the focus.
        {1600, 900, 1280, 1024, {FitMode::Stretch, 0.0, 0.0}, {0, 0, 1600, 900}},
        {1600, 900, 1280, 1024, {FitMode::Pad, 1.0, 1.0}, {0, 0, 1600, 900}},
    };
    for (const Case& c : cases) {
        const SourceArea a = FitSourceArea(c.pw, c.ph, c.cw, c.ch, c.fit);
        EXPECT_EQ(a.x, c.expected.x) << c.pw << "x" << c.ph << " focus " << c.fit.focusX << "," << c.fit.focusY;
        EXPECT_EQ(a.y, c.expected.y) << c.pw << "x" << c.ph << " focus " << c.fit.focusX << "," << c.fit.focusY;
        EXPECT_EQ(a.width, c.expected.width);
        EXPECT_EQ(a.height, c.expected.height);
    }
}

TEST(PictureFit, ACropAtTheLeftEdgeShowsThePicturesLeftEdge) {
    // Red left half, blue right half, 4:1 onto the load screen's 800×600: a third of it is kept.
    DibBitmap picture(400, 100, 24);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x) picture.SetPixel(x, y, x < 200 ? Rgb{250, 0, 0} : Rgb{0, 0, 250});
    DibBitmap left(800, 600, 24), right(800, 600, 24);
    ScaleOntoCanvas(picture, left, PictureFit(FitMode::Crop, 0.0, 0.5));
    ScaleOntoCanvas(picture, right, PictureFit(FitMode::Crop, 1.0, 0.5));
    for (int x : {5, 400, 795}) {
        EXPECT_GT(left.PixelAt(x, 300).red, 200) << x;  // 133 of 400 columns kept, all red
        EXPECT_GT(right.PixelAt(x, 300).blue, 200) << x;
    }
}

TEST(TileExport, TheEncodingInMemoryIsTheFileAnExportWrites) {
    TempFolder folder;
    const DibBitmap tile = RampPicture(512, 223, 90);
    for (const TileJpegSettings settings : {TileJpegSettings{}, TileJpegSettings{95, true}}) {
        const fs::path file = folder / ("tile" + std::to_string(settings.quality) + ".jpg");
        ASSERT_EQ(SaveCanvasAsJpeg(tile, file, {}, settings), ExportResult::Written);
        EXPECT_EQ(EncodeCanvasAsJpeg(tile, settings), ReadBytes(file)) << settings.quality;
    }
}

// The preview shows the files a run writes as libjpeg-turbo decodes them:
// pixel for pixel what qvn preview puts together from them on Linux. The
// Windows decoder upsamples chroma its own way, so there they are only close.
void ExpectShownAsDecoded(const DibBitmap& preview, const DibBitmap& decoded, const std::string& what) {
    ASSERT_EQ(preview.sizeInBytes(), decoded.sizeInBytes()) << what;
#ifdef _WIN32
    EXPECT_GT(testing::Psnr(preview, decoded), 40.0) << what;
#else
    EXPECT_TRUE(std::equal(preview.bits(), preview.bits() + preview.sizeInBytes(), decoded.bits())) << what;
#endif
}

// The preview is what the client shows of the files a run writes, for every fit.
TEST(InterfacePreview, AKindsPreviewIsWhatItsRunWrites) {
    for (const PictureFit fit : {PictureFit(FitMode::Stretch), PictureFit(FitMode::Crop, 0.2, 0.5),
                                 PictureFit(FitMode::Pad)}) {
        Fixture f;
        f.Choose(RampPicture(640, 360, 90));
        f.builder.SetFit(fit);
        const InterfaceKind& loading = *KindByCliName("loading1");
        const DibBitmap preview = PreviewKind(f.builder, loading);
        ASSERT_TRUE(f.builder.MakeLoading(10).failures.empty());
        const DibBitmap written = AssembleFromFolder(loading, f.destination.path());
        ASSERT_EQ(preview.width(), 1280);
        ASSERT_EQ(preview.height(), 735);
        ExpectShownAsDecoded(preview, written, "fit " + std::to_string(int(fit.mode)));
    }
}

TEST(InterfacePreview, TheTitleScreenRunWritesItsFourKindsAfterOnePromptWithOneMessage) {
    Fixture f;
    f.Choose(RampPicture(1600, 900, 90));
    const PictureFit fit(FitMode::Crop, 0.3, 0.5);
    DibBitmap preview;
    RunReport report;
    {
        const TitleScreenCanvases canvases(f.builder, fit);
        preview = PreviewTitleScreen(f.builder, 1280, 1024);
    }
    {
        const TitleScreenCanvases canvases(f.builder, fit);
        report = f.builder.RunKinds(TitleScreenKinds(), "the whole title screen");
    }
    EXPECT_TRUE(report.ran);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(f.services.prompts, std::vector<std::string>{"the whole title screen"});
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_EQ(f.services.messages[0], kSuccessMessage);
    std::vector<std::string> expected;
    for (const InterfaceKind* kind : TitleScreenKinds())
        for (const Tile& tile : kind->tiles) expected.push_back(tile.ContainerName());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(f.destination.FileNames(), expected);
    EXPECT_EQ(report.written.size(), expected.size());

    // The composed screen of the written files is the preview.
    const DibBitmap shown = ComposeTitleScreen(AssembleFromFolder(*KindByCliName("headboard"), f.destination.path()),
                                               AssembleFromFolder(*KindByCliName("loading1"), f.destination.path()),
                                               AssembleFromFolder(*KindByCliName("footer"), f.destination.path()),
                                               1280, 1024);
    ExpectShownAsDecoded(preview, shown, "title screen");
    // The builder scales each kind on its own again afterwards.
    const DibBitmap headboard = f.builder.KindCanvas(RampPicture(1600, 900, 90), *KindByCliName("headboard"));
    EXPECT_EQ(headboard.width(), 800);
}

TEST(InterfaceBuilder, KeepsTheFilesARunReplacesAndSaysWhere) {
    Fixture f;
    f.builder.SetKeepsBackups(true);
    // A client's own files, under upper-case names as clients ship them.
    const std::vector<std::uint8_t> first = {'o', 'n', 'e'}, second = {'t', 'w', 'o'};
    WriteBytes(f.destination / "LO_BACK_S5_03.OZJ", first);
    WriteBytes(f.destination / "lo_back_s5_04.ozj", second);
    f.Choose(RampPicture(300, 200, 90));
    const RunReport report = f.builder.MakeFooter(10);
    ASSERT_TRUE(report.failures.empty());
    ASSERT_TRUE(report.backup);
    EXPECT_EQ(ReadBytes(report.backup->folder / "LO_BACK_S5_03.OZJ"), first);
    EXPECT_EQ(ReadBytes(report.backup->folder / "lo_back_s5_04.ozj"), second);
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_EQ(f.services.messages[0],
              std::string(kSuccessMessage) + "\nkept in " + PathText(report.backup->folder));
    EXPECT_EQ(ListBackups(f.destination.path()).size(), 1u);

    // The same picture again: the files equal those on disk, no backup.
    f.Choose(RampPicture(300, 200, 90));
    const RunReport again = f.builder.MakeFooter(10);
    EXPECT_TRUE(again.failures.empty());
    EXPECT_FALSE(again.backup);
    EXPECT_EQ(f.services.messages.back(), kSuccessMessage);
    EXPECT_EQ(ListBackups(f.destination.path()).size(), 1u);
}

TEST(InterfaceBuilder, ABackupThatCannotBeMadeStopsTheRunBeforeAnythingIsReplaced) {
    Fixture f;
    f.builder.SetKeepsBackups(true);
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    WriteBytes(f.destination / "New_lo_back_01.ozj", old);
    // A file where the backup folder goes: no backup can be made there.
    WriteBytes(f.destination / std::string(kBackupFolderName), old);
    f.Choose(RampPicture(300, 200, 90));
    const RunReport report = f.builder.MakeHeadboard(10);
    EXPECT_TRUE(report.ran);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(ReadBytes(f.destination / "New_lo_back_01.ozj"), old);
    EXPECT_FALSE(fs::exists(f.destination / "New_lo_back_02.ozj"));
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_NE(f.services.messages[0].find("could not be backed up"), std::string::npos) << f.services.messages[0];
    EXPECT_NE(f.services.messages[0].find(kBackupFolderName), std::string::npos) << f.services.messages[0];
}

}  // namespace
}  // namespace quorvane
