#include "generate/InterfaceBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "generate/OzjContainer.h"
#include "generate/TileExport.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "imaging/clsImage.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::FakeJpeg;
using testing::RampPicture;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using testing::WritePictureFile;

struct Message {
    std::string text;
    MessageKind kind;
    std::string title;
};

class FakeServices : public BuilderServices {
public:
    fs::path answer;  // the folder the prompt returns; empty: the user cancels
    std::vector<std::string> prompts;
    std::vector<Message> messages;
    std::string undeletable;  // the name of a file that cannot be deleted

    void RemoveFile(const fs::path& file) override {
        if (file.filename() == undeletable) throw FileError(file, "cannot delete: Operation not permitted");
        BuilderServices::RemoveFile(file);
    }

    fs::path BrowseForFolder(std::string_view title) override {
        prompts.emplace_back(title);
        return answer;
    }
    void ShowMessage(std::string_view text, MessageKind kind, std::string_view title) override {
        messages.push_back({std::string(text), kind, std::string(title)});
    }
};

// A program folder with its Data folder, a destination and a picture file.
struct Fixture {
    TempFolder program, destination, pictures;
    FakeServices services;
    InterfaceBuilder builder{program.path(), services};

    Fixture() {
        fs::create_directory(program / "Data");
        services.answer = destination.path();
    }
    fs::path SavePictureFile(const std::string& name, const DibBitmap& picture) {
        const fs::path path = pictures / name;
        WritePictureFile(path, picture);
        return path;
    }
    DibBitmap ContainerPicture(const std::string& name) const { return testing::ContainerPicture(destination / name); }
};

TEST(InterfaceBuilder, LoadingRunWritesSixContainersAndTidiesUp) {
    Fixture f;
    ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("square.bmp", RampPicture(100, 100, 0))));
    ASSERT_TRUE(FileExists(f.builder.WorkImagePath()));

    const RunReport report = f.builder.MakeLoading(10);
    EXPECT_TRUE(report.ran);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(f.services.prompts, std::vector<std::string>{"Saving 6 Loadings parts"});
    EXPECT_EQ(f.destination.FileNames(), (std::vector<std::string>{"lo_back_im01.ozj", "lo_back_im02.ozj",
                                                                    "lo_back_im03.ozj", "lo_back_im04.ozj",
                                                                    "lo_back_im05.ozj", "lo_back_im06.ozj"}));
    const std::pair<int, int> sizes[] = {{512, 512}, {512, 512}, {256, 512}, {512, 223}, {512, 223}, {256, 223}};
    for (int i = 0; i < 6; ++i) {
        const std::string name = "lo_back_im0" + std::to_string(i + 1) + ".ozj";
        const auto container = ReadBytes(f.destination / name);
        clsImage header;
        header.ReadImageInfo(JpegInOzj(container));
        EXPECT_EQ(header.Width(), sizes[i].first) << name;
        EXPECT_EQ(header.Height(), sizes[i].second) << name;
        EXPECT_NE(std::string(container.begin(), container.end()).find(kJpegComment), std::string::npos);
    }
    // Working image, scratch bitmap and intermediate JPEGs are gone.
    EXPECT_EQ(f.program.FileNames(), std::vector<std::string>{"Data"});
    EXPECT_TRUE(fs::is_empty(f.program / "Data"));
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_EQ(f.services.messages[0].text, "Your image(s) has been saved to chosen folder");
    EXPECT_EQ(f.services.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(f.services.messages[0].title, kProgramTitle);
}

TEST(InterfaceBuilder, LoadKeepsItsCopiesAndASecondRunReplacesEverything) {
    Fixture f;
    ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("a.bmp", RampPicture(300, 200, 0))));
    ASSERT_TRUE(f.builder.MakeLoad(10).failures.empty());
    EXPECT_EQ(f.destination.FileNames(),
              (std::vector<std::string>{"LSBg01(copia).jpg", "LSBg01.ozj", "LSBg02(copia).jpg", "LSBg02.ozj",
                                        "LSBg03(copia).jpg", "LSBg03.ozj", "LSBg04(copia).jpg", "LSBg04.ozj"}));

    ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("b.bmp", RampPicture(300, 200, 250))));
    ASSERT_TRUE(f.builder.MakeLoad(10).failures.empty());
    // Blue was 0 in the first picture and 250 in the second.
    EXPECT_GT(f.ContainerPicture("LSBg03.ozj").PixelAt(10, 10).blue, 200);
    EXPECT_GT(DecodePicture(ReadBytes(f.destination / "LSBg02(copia).jpg")).PixelAt(10, 10).blue, 200);
}

TEST(InterfaceBuilder, CancelledPromptAndUnknownCodesDoNothing) {
    Fixture f;
    ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("a.bmp", RampPicture(50, 50, 0))));
    f.services.answer.clear();
    EXPECT_FALSE(f.builder.MakeHeadboard(10).ran);
    EXPECT_TRUE(FileExists(f.builder.WorkImagePath()));  // kept for the next run
    f.services.answer = f.destination.path();
    for (std::int16_t code : {0, 11, 12, -10}) {
        EXPECT_FALSE(f.builder.MakeFooter(code).ran);
        EXPECT_FALSE(f.builder.MakeLoading(code == 11 ? 12 : code).ran);
    }
    EXPECT_EQ(f.services.prompts.size(), 1u);
    EXPECT_TRUE(f.services.messages.empty());
    EXPECT_TRUE(f.destination.FileNames().empty());
}

TEST(InterfaceBuilder, OneChoiceServesSeveralKindsAndBothLoadingsMatch) {
    Fixture f;
    ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("a.bmp", RampPicture(640, 400, 90))));
    for (auto run : {&InterfaceBuilder::MakeHeadboard, &InterfaceBuilder::MakeFooter})
        EXPECT_TRUE((f.builder.*run)(10).failures.empty());
    EXPECT_TRUE(f.builder.MakeLoading(10).failures.empty());
    EXPECT_TRUE(f.builder.MakeLoading(11).failures.empty());
    EXPECT_EQ(f.destination.FileNames().size(), 2u + 2u + 6u + 6u);
    for (int i = 1; i <= 6; ++i) {
        const auto oneFile = ReadBytes(f.destination / ("lo_back_im0" + std::to_string(i) + ".ozj"));
        const auto twoFile = ReadBytes(f.destination / ("lo_back_s5_im0" + std::to_string(i) + ".ozj"));
        const auto one = JpegInOzj(oneFile), two = JpegInOzj(twoFile);
        EXPECT_TRUE(std::equal(one.begin(), one.end(), two.begin(), two.end())) << "tile " << i;
    }
}

// The second loading screen reuses the first one's canvas only while the fit
// stays: after a change of fit it is made anew, as a fresh builder makes it.
TEST(InterfaceBuilder, AChangedFitIsNotServedTheCanvasOfTheLastRun) {
    Fixture f, fresh;
    const DibBitmap picture = RampPicture(640, 400, 90);
    ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("a.bmp", picture)));
    ASSERT_TRUE(f.builder.MakeLoading(10).failures.empty());
    f.builder.SetFitMode(FitMode::Crop);
    ASSERT_TRUE(f.builder.MakeLoading(11).failures.empty());
    fresh.builder.SetFitMode(FitMode::Crop);
    ASSERT_TRUE(fresh.builder.ChoosePicture(fresh.SavePictureFile("a.bmp", picture)));
    ASSERT_TRUE(fresh.builder.MakeLoading(11).failures.empty());
    for (int i = 1; i <= 6; ++i) {
        const std::string two = "lo_back_s5_im0" + std::to_string(i) + ".ozj";
        EXPECT_EQ(ReadBytes(f.destination / two), ReadBytes(fresh.destination / two)) << two;
        EXPECT_NE(ReadBytes(f.destination / two), ReadBytes(f.destination / ("lo_back_im0" + std::to_string(i) + ".ozj")))
            << two;
    }
}

// The picture a run scales is the platform's decode of the working image,
// whether it was decoded or had another way (where the encoder can tell what
// the decoder will make of its stream), at either chroma sampling.
#ifndef _WIN32  // libjpeg-turbo's decode; the Windows decoder upsamples chroma its own way
TEST(InterfaceBuilder, TheWorkingPictureIsTheDecodeOfTheWorkingImage) {
    for (bool fullChroma : {false, true}) {
        Fixture f;
        TileJpegSettings settings;
        settings.fullChroma = fullChroma;
        f.builder.SetJpegSettings(settings);
        const DibBitmap picture = testing::NoisePicture(301, 157, 1);
        ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("noise.bmp", picture)));
        const DibBitmap decoded = DecodePictureWeMade(ReadBytes(f.builder.WorkImagePath()));
        const DibBitmap& working = f.builder.WorkingPicture();
        ASSERT_EQ(working.width(), decoded.width());
        ASSERT_EQ(working.height(), decoded.height());
        for (int y = 0; y < decoded.height(); ++y)
            ASSERT_EQ(std::memcmp(working.row(y), decoded.row(y), 3 * std::size_t(decoded.width())), 0)
                << "row " << y << (fullChroma ? ", 4:4:4" : ", 4:2:0");
    }
}
#endif

TEST(InterfaceBuilder, ARebuiltWorkingImageFollowsAPictureChangedOnDisk) {
    Fixture f;
    const fs::path path = f.SavePictureFile("changing.bmp", RampPicture(200, 100, 0));
    ASSERT_TRUE(f.builder.ChoosePicture(path));
    ASSERT_TRUE(f.builder.MakeFooter(10).failures.empty());
    EXPECT_LT(f.ContainerPicture("lo_back_s5_03.ozj").PixelAt(50, 50).blue, 40);

    f.SavePictureFile("changing.bmp", RampPicture(200, 100, 250));  // same file, new content
    ASSERT_TRUE(f.builder.MakeFooter(10).failures.empty());
    EXPECT_GT(f.ContainerPicture("lo_back_s5_03.ozj").PixelAt(50, 50).blue, 200);
}

// A run encodes the picture the window names, never a working image left on
// disk from another one: when the working image could not be replaced by the
// new choice (something holds it open), or someone else wrote it, the run
// makes it again or says why it cannot, and writes nothing from it.
TEST(InterfaceBuilder, ARunEncodesOnlyThePictureLastChosen) {
    Fixture f;
    ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("dark.bmp", RampPicture(200, 100, 0))));
    f.services.undeletable = "imgtemp.tkw";
    const fs::path bright = f.SavePictureFile("bright.bmp", RampPicture(200, 100, 250));
    EXPECT_FALSE(f.builder.ChoosePicture(bright));
    EXPECT_EQ(f.builder.PicturePath(), bright);
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_EQ(f.services.messages[0].kind, MessageKind::Warning);

    RunReport report = f.builder.MakeFooter(10);
    EXPECT_TRUE(report.ran);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_TRUE(report.written.empty());
    EXPECT_TRUE(f.destination.FileNames().empty());
    ASSERT_EQ(f.services.messages.size(), 2u);
    EXPECT_EQ(f.services.messages[1].kind, MessageKind::Warning);
    EXPECT_NE(f.services.messages[1].text.find("bright.bmp"), std::string::npos) << f.services.messages[1].text;
    EXPECT_NE(f.services.messages[1].text.find("No file was written"), std::string::npos);

    // Once the working image can be replaced, the run makes it from the named picture.
    f.services.undeletable.clear();
    report = f.builder.MakeFooter(10);
    ASSERT_TRUE(report.failures.empty());
    EXPECT_EQ(f.services.messages.back().text, kSuccessMessage);
    EXPECT_GT(f.ContainerPicture("lo_back_s5_03.ozj").PixelAt(50, 50).blue, 200);

    // A working image someone else wrote in its place is not used either.
    ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("dark again.bmp", RampPicture(200, 100, 0))));
    ASSERT_TRUE(fs::remove(f.builder.WorkImagePath()));
    ASSERT_EQ(SaveCanvasAsJpeg(RampPicture(200, 100, 250), f.builder.WorkImagePath(), {}), ExportResult::Written);
    ASSERT_TRUE(f.builder.MakeFooter(10).failures.empty());
    EXPECT_LT(f.ContainerPicture("lo_back_s5_03.ozj").PixelAt(50, 50).blue, 40);
}

TEST(InterfaceBuilder, AnUnreadablePictureIsReportedAndNothingIsWritten) {
    Fixture f;
    ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("good.bmp", RampPicture(40, 40, 0))));
    const fs::path broken = f.pictures / "broken.jpg";
    WriteBytes(broken, std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'g'});

    EXPECT_FALSE(f.builder.ChoosePicture(broken));
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_EQ(f.services.messages[0].kind, MessageKind::Warning);
    EXPECT_NE(f.services.messages[0].text.find("broken.jpg"), std::string::npos) << f.services.messages[0].text;
    EXPECT_FALSE(FileExists(f.builder.WorkImagePath()));  // never the previous picture

    const RunReport report = f.builder.MakeHeadboard(10);
    EXPECT_TRUE(report.ran);
    EXPECT_FALSE(report.failures.empty());
    EXPECT_TRUE(f.destination.FileNames().empty());
    EXPECT_EQ(f.services.messages.back().kind, MessageKind::Warning);
}

// The program copied without its Data folder makes it again; something in
// the working image's place is named as the cause.
TEST(InterfaceBuilder, TheWorkingFolderIsMadeAgainAndWhatBlocksTheWorkingImageIsNamed) {
    Fixture f;
    fs::remove(f.program / "Data");
    const fs::path picture = f.SavePictureFile("a.bmp", RampPicture(80, 60, 0));
    EXPECT_TRUE(f.builder.ChoosePicture(picture));
    EXPECT_TRUE(FileExists(f.builder.WorkImagePath()));
    EXPECT_TRUE(f.services.messages.empty());

    fs::remove(f.builder.WorkImagePath());
    fs::create_directory(f.builder.WorkImagePath());
    EXPECT_FALSE(f.builder.ChoosePicture(picture));
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_NE(f.services.messages[0].text.find(PathText(f.builder.WorkImagePath()) +
                                               ": a folder of that name is in its place"),
              std::string::npos)
        << f.services.messages[0].text;
}

// What would stop a run half-way (a folder where a container goes) or leave
// a stale file the client may load (a game file twice, in two letter cases)
// is found before anything is replaced, and named.
TEST(InterfaceBuilder, AFolderThatCannotTakeTheRunIsRefusedBeforeAnythingIsReplaced) {
    Fixture f;
    ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("a.bmp", RampPicture(80, 60, 0))));
    const std::vector<std::uint8_t> theirs = {1, 2, 3};
    WriteBytes(f.destination / "lo_back_s5_03.ozj", theirs);
    fs::create_directory(f.destination / "lo_back_s5_04.ozj");  // a folder where a container should go
    const RunReport report = f.builder.MakeFooter(10);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_TRUE(report.written.empty());
    EXPECT_EQ(ReadBytes(f.destination / "lo_back_s5_03.ozj"), theirs);
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_EQ(f.services.messages[0].kind, MessageKind::Warning);
    EXPECT_NE(f.services.messages[0].text.find("lo_back_s5_04.ozj is a folder"), std::string::npos)
        << f.services.messages[0].text;

#ifndef _WIN32  // a Windows file system keeps one name of each
    fs::remove(f.destination / "lo_back_s5_04.ozj");
    WriteBytes(f.destination / "LO_BACK_S5_03.OZJ", theirs);
    const RunReport twins = f.builder.MakeFooter(10);
    EXPECT_TRUE(twins.written.empty());
    EXPECT_NE(f.services.messages.back().text.find("are one file to the game client"), std::string::npos)
        << f.services.messages.back().text;
    f.builder.SetReplacesTwins(true);
    EXPECT_TRUE(f.builder.MakeFooter(10).failures.empty());
#endif
}

TEST(InterfaceBuilder, LeftoverIntermediateJpegsDoNotLeakIntoContainers) {
    Fixture f;
    WriteBytes(f.program / "New_lo_back_01.Jpg", WriteBmp24(RampPicture(4, 4, 0)));  // from an earlier failed run
    ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("a.bmp", RampPicture(200, 50, 0))));
    ASSERT_TRUE(f.builder.MakeHeadboard(10).failures.empty());
    EXPECT_EQ(f.ContainerPicture("New_lo_back_01.ozj").width(), 400);
}

// A stale file that cannot be deleted where a tile's JPEG goes: that tile is
// reported, nothing is made from the stale file, the other tiles are done.
TEST(InterfaceBuilder, AStaleFileThatCannotBeDeletedFailsOnlyItsTile) {
    const struct {
        const char* stale;
        bool inDestination;
        const char* failed;
    } cases[] = {
        {"LSBg02.Jpg", false, "LSBg02.ozj"},               // an intermediate JPEG left by a failed run
        {"LSBg03(copia).jpg", true, "LSBg03(copia).jpg"},  // a copy from an earlier run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stale);
        Fixture f;
        const fs::path stale = (c.inDestination ? f.destination.path() : f.program.path()) / c.stale;
        const auto staleBytes = FakeJpeg(700);
        WriteBytes(stale, staleBytes);
        f.services.undeletable = c.stale;
        ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("a.bmp", RampPicture(300, 200, 0))));

        const RunReport report = f.builder.MakeLoad(10);
        ASSERT_EQ(report.failures.size(), 1u);
        EXPECT_EQ(report.failures[0].first.filename(), c.failed);
        EXPECT_EQ(ReadBytes(stale), staleBytes);
        for (const char* name : {"LSBg01.ozj", "LSBg02.ozj", "LSBg03.ozj", "LSBg04.ozj", "LSBg01(copia).jpg",
                                 "LSBg02(copia).jpg", "LSBg03(copia).jpg", "LSBg04(copia).jpg"}) {
            const fs::path file = f.destination / name;
            if (std::string_view(name) == c.failed) {
                if (!c.inDestination) {
                    EXPECT_FALSE(fs::exists(file));
                }
                continue;
            }
            ASSERT_TRUE(FileExists(file)) << name;
            const auto bytes = ReadBytes(file);
            const DibBitmap tile = DecodePicture(file.extension() == ".ozj" ? JpegInOzj(bytes) : bytes);
            EXPECT_EQ(tile.width(), 400) << name;
        }
        ASSERT_EQ(f.services.messages.size(), 1u);
        EXPECT_EQ(f.services.messages[0].kind, MessageKind::Warning);
        EXPECT_NE(f.services.messages[0].text.find(c.failed), std::string::npos);
    }
}

#ifndef _WIN32
// Makes a folder unwritable while it lives: by its mode, or for root, whom
// modes do not stop, by the immutable attribute where the file system has it.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const fs::path& folder) : folder_(folder) {
        if (::geteuid() != 0) {
            locked_ = ::chmod(folder.c_str(), 0555) == 0;
            return;
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable_ = locked_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) ::close(fd);
    }
    ~UnwritableFolder() {
        if (!locked_) return;
        if (!immutable_) {
            ::chmod(folder_.c_str(), 0755);
            return;
        }
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    // Whether the folder really refuses a new file.
    bool Refuses() const {
        const int fd = ::open((folder_ / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink((folder_ / "probe").c_str());
        return false;
    }

private:
    fs::path folder_;
    bool locked_ = false, immutable_ = false;
};

// A program folder that cannot be written: no tile can be exported there, so
// every container is named in the warning and no success is reported, with
// the scratch bitmap (the desktop program) and without it (qvn).
TEST(InterfaceBuilder, AProgramFolderThatCannotBeWrittenFailsEveryContainer) {
    for (bool scratch : {true, false}) {
        SCOPED_TRACE(scratch ? "with scratch bitmap" : "without scratch bitmap");
        Fixture f;
        f.builder.SetWritesScratchBitmap(scratch);
        ASSERT_TRUE(f.builder.ChoosePicture(f.SavePictureFile("a.bmp", RampPicture(300, 200, 0))));
        const UnwritableFolder locked(f.program.path());
        if (!locked.Refuses()) GTEST_SKIP() << "no folder can be made unwritable here";

        const RunReport report = f.builder.MakeLoading(10);
        EXPECT_TRUE(report.written.empty());
        EXPECT_TRUE(f.destination.FileNames().empty());
        ASSERT_EQ(f.services.messages.size(), 1u);
        EXPECT_EQ(f.services.messages[0].kind, MessageKind::Warning);
        std::vector<std::string> failed;
        for (const auto& [file, cause] : report.failures) failed.push_back(PathText(file.filename()));
        EXPECT_EQ(failed, (std::vector<std::string>{"lo_back_im01.ozj", "lo_back_im02.ozj", "lo_back_im03.ozj",
                                                     "lo_back_im04.ozj", "lo_back_im05.ozj", "lo_back_im06.ozj"}));
        for (const std::string& name : failed)
            EXPECT_NE(f.services.messages[0].text.find(name), std::string::npos) << name;
    }
}
#endif

TEST(InterfaceBuilder, FitModesCropOrPadInsteadOfStretching) {
    // A square picture, white in its middle third, on the 1280×735 loading canvas.
    DibBitmap square(300, 300, 24);
    for (int y = 0; y < 300; ++y)
        for (int x = 100; x < 200; ++x) square.SetPixel(x, y, {255, 255, 255});
    struct Case {
        FitMode fit;
        int x, y;
        bool white;
    };
    const Case cases[] = {
        {FitMode::Stretch, 100, 300, false}, {FitMode::Stretch, 640, 300, true},
        {FitMode::Pad, 100, 300, false},     {FitMode::Pad, 640, 300, true},  {FitMode::Pad, 1200, 300, false},
        {FitMode::Crop, 300, 300, false},    {FitMode::Crop, 500, 300, true},
    };
    for (const Case& c : cases) {
        DibBitmap canvas(1280, 735, 24);
        ScaleOntoCanvas(square, canvas, c.fit);
        EXPECT_EQ(canvas.PixelAt(c.x, c.y).red > 200, c.white) << int(c.fit) << " at " << c.x;
    }
    DibBitmap canvas(1280, 735, 24);
    ScaleOntoCanvas(square, canvas, FitMode::Pad);  // bars are black: the picture is 735 wide, centred
    EXPECT_EQ(canvas.PixelAt(272, 300), (Rgb{0, 0, 0}));
}

// Canvases made together are those made one at a time, whether their
// widths are shared (the picture is then resampled across once for them) or
// not, reduced or enlarged, for every fit.
TEST(InterfaceBuilder, CanvasesMadeTogetherAreThoseMadeAlone) {
    const DibBitmap picture = testing::NoisePicture(1601, 911, 3);
    const std::pair<int, int> sizes[] = {{800, 69}, {1280, 735}, {800, 100}, {800, 600}, {1280, 1024}, {2000, 50}, {2000, 1500}};
    for (FitMode fit : {FitMode::Stretch, FitMode::Pad, FitMode::Crop}) {
        std::vector<DibBitmap> together, alone;
        std::vector<DibBitmap*> pointers;
        for (const auto& [w, h] : sizes) together.emplace_back(w, h, 24), alone.emplace_back(w, h, 24);
        for (DibBitmap& canvas : together) pointers.push_back(&canvas);
        ScaleOntoCanvases(picture, pointers, fit);
        for (std::size_t i = 0; i < alone.size(); ++i) {
            ScaleOntoCanvas(picture, alone[i], fit);
            EXPECT_EQ(std::memcmp(together[i].bits(), alone[i].bits(), alone[i].sizeInBytes()), 0)
                << int(fit) << ": " << alone[i].width() << "x" << alone[i].height();
        }
    }
}

#ifndef _WIN32  // the pixels are libjpeg-turbo's; the Windows decoder upsamples chroma its own way
// A tile as a run gives its pixels is libjpeg-turbo's decode of its stream,
// whether the stream was made and decoded or not made at all.
TEST(TileExport, DecodedAsEncodedIsTheDecodeOfTheStream) {
    const DibBitmap tile = RampPicture(301, 157, 60);
    for (bool fullChroma : {false, true}) {
        TileJpegSettings settings;
        settings.fullChroma = fullChroma;
        const DibBitmap shown = DecodedAsEncoded(tile, settings);
        const DibBitmap decoded = DecodePictureWeMade(EncodeCanvasAsJpeg(tile, settings));
        ASSERT_EQ(shown.width(), decoded.width());
        ASSERT_EQ(shown.height(), decoded.height());
        EXPECT_EQ(std::memcmp(shown.bits(), decoded.bits(), decoded.sizeInBytes()), 0) << (fullChroma ? "4:4:4" : "4:2:0");
    }
}
#endif

TEST(TileExport, NeverReplacesAFileAndCarriesTheComment) {
    TempFolder folder;
    const std::vector<std::uint8_t> old = {1, 2, 3};
    WriteBytes(folder / "taken.jpg", old);
    EXPECT_EQ(SaveCanvasAsJpeg(RampPicture(256, 512, 0), folder / "taken.jpg", folder.path()), ExportResult::FileExists);
    EXPECT_EQ(ReadBytes(folder / "taken.jpg"), old);

    ASSERT_EQ(SaveCanvasAsJpeg(RampPicture(256, 512, 0), folder / "tile.jpg", folder.path()), ExportResult::Written);
    clsImage header;
    header.ReadImageInfo(folder / "tile.jpg");
    EXPECT_EQ(header.Width(), 256);
    EXPECT_EQ(header.Height(), 512);
    const auto bytes = ReadBytes(folder / "tile.jpg");
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Creado por Quorvane ( TARNWICK )"), std::string::npos);
    // The scratch bitmap holds the canvas.
    EXPECT_EQ(LoadPicture(folder / "qvntemp.tkw").width(), 256);
}

}  // namespace
}  // namespace quorvane
