/*
 * Drives the qvn commands through the Qvn helper, which gives back an exit status and the text
 * written to out and err. Each result is checked against fixtures built in a TempFolder: ramp
 * pictures, real and hand-made JPEGs, hand-made headers of other formats and containers made with
 * WrapJpegInOzj. The exit codes compared are kExitOk, kExitFailed and kExitUsage. Many tests start
 * from MakeAll, a client folder as `make all` leaves it, then spoil, rename or replace its files
 * and check what check, preview, unwrap and make report and leave on disk. Tests that need POSIX
 * file kinds or a libjpeg encoder are compiled only where those exist.
 */
#include "cli/Qvn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "generate/InterfaceKinds.h"
#include "generate/OzjContainer.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "imaging/TgaFormat.h"
#include "jpeg/cJpeg.h"
#include "platform/FileSystem.h"
#include "support/Psnr.h"
#include "support/QvnRun.h"
#include "support/TestPictures.h"
#include "support/TempFolder.h"
#ifdef QUORVANE_HAVE_LIBJPEG
#include "support/Libjpeg.h"
#endif

namespace quorvane {
namespace {

using testing::FakeJpeg;
using testing::LineWith;
using testing::Qvn;
using testing::QvnRun;
using testing::RampPicture;
using testing::RealJpeg;
using testing::WritePictureFile;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Shorthand for PathText, so that paths can be passed to qvn as argument strings.
std::string Text(const std::filesystem::path& path) { return PathText(path); }

TEST(Qvn, KindsListsEveryContainer) {
    const QvnRun result = Qvn({"kinds"});
    EXPECT_EQ(result.status, kExitOk);
    for (const InterfaceKind& kind : InterfaceKinds())
        for (const Tile& tile : kind.tiles)
            EXPECT_NE(result.out.find(tile.ContainerName()), std::string::npos) << tile.ContainerName();
    // LSBg01(copia).jpg is not a container name, so kinds must list more than the tiles'
    // containers.
    EXPECT_NE(result.out.find("LSBg01(copia).jpg"), std::string::npos);
}

TEST(Qvn, WrapKeepsTheJpegAndUnwrapGivesItBack) {
    TempFolder folder;
    const auto jpeg = RealJpeg(40);
    WriteBytes(folder / "pic.jpg", jpeg);
    std::filesystem::create_directory(folder / "out");

    QvnRun wrapped = Qvn({"wrap", Text(folder / "pic.jpg"), "-o", Text(folder / "out")});
    ASSERT_EQ(wrapped.status, kExitOk) << wrapped.err;
    EXPECT_EQ(ReadBytes(folder / "pic.jpg"), jpeg);
    // The 48 extra bytes are the container's head and tail around the JPEG. The JPEG itself starts
    // at offset 24, as unwrap reports for such a container.
    EXPECT_EQ(ReadBytes(folder / "out" / "pic.ozj").size(), jpeg.size() + 48u);

    // Without -o, unwrap writes beside the container, under the same stem with .jpg.
    QvnRun unwrapped = Qvn({"unwrap", Text(folder / "out" / "pic.ozj")});
    ASSERT_EQ(unwrapped.status, kExitOk) << unwrapped.err;
    EXPECT_EQ(ReadBytes(folder / "out" / "pic.jpg"), jpeg);
}

// Containers of other tools hold the JPEG at offset 0; unwrap takes them too
// and says which layout it found.
TEST(Qvn, UnwrapTakesBareContainersAndSaysSo) {
    TempFolder folder;
    const auto jpeg = RealJpeg(24);
    // A bare container: the JPEG alone, with no head, so the JPEG sits at offset 0.
    WriteBytes(folder / "bare.ozj", jpeg);
    std::filesystem::create_directory(folder / "in");
    WriteBytes(folder / "in" / "headed.jpg", jpeg);
    // Without -o, wrap writes headed.ozj beside its source.
    ASSERT_EQ(Qvn({"wrap", Text(folder / "in" / "headed.jpg")}).status, kExitOk);

    // The source is removed, so the later comparison proves that unwrap wrote headed.jpg again
    // rather than finding the original still there.
    std::filesystem::remove(folder / "in" / "headed.jpg");
    const QvnRun result = Qvn({"unwrap", Text(folder / "bare.ozj"), Text(folder / "in" / "headed.ozj")});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(ReadBytes(folder / "bare.jpg"), jpeg);
    EXPECT_EQ(ReadBytes(folder / "in" / "headed.jpg"), jpeg);
    // LineWith picks the output line naming a file; each input gets its own line with the offset
    // at which its JPEG was found.
    EXPECT_NE(LineWith(result.out, "bare.jpg").find("offset 0,"), std::string::npos) << result.out;
    EXPECT_NE(LineWith(result.out, "headed.jpg").find("offset 24,"), std::string::npos) << result.out;
}

TEST(Qvn, BadInputIsNamedAndTheRestIsStillDone) {
    TempFolder folder;
    const QvnRun missing = Qvn({"wrap", Text(folder / "good.jpg")});
    // A missing input is a failure, not a usage error, and the message names the file.
    EXPECT_EQ(missing.status, kExitFailed);
    EXPECT_NE(missing.err.find("good.jpg"), std::string::npos) << missing.err;

    WriteBytes(folder / "good.jpg", RealJpeg(16));
    ASSERT_EQ(Qvn({"wrap", Text(folder / "good.jpg")}).status, kExitOk);
    // 40 bytes cannot hold the 48 bytes of head and tail that a container made by wrap has.
    WriteBytes(folder / "short.ozj", std::vector<std::uint8_t>(40, 0xFF));

    // One bad and one good container in a single run: the status reports the failure, while the
    // good one is still unwrapped.
    const QvnRun result = Qvn({"unwrap", Text(folder / "short.ozj"), Text(folder / "good.ozj")});
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_NE(result.err.find("short.ozj"), std::string::npos) << result.err;
    // Nothing is written for the refused input.
    EXPECT_FALSE(std::filesystem::exists(folder / "short.jpg"));
    // good.jpg must still hold the JPEG that good.ozj was wrapped from.
    EXPECT_EQ(ReadBytes(folder / "good.jpg"), RealJpeg(16));
}

TEST(Qvn, RefusesToReplaceItsOwnInput) {
    TempFolder folder;
    // 100 zero bytes behind 48, so the input is longer than a container's head and tail.
    const auto container = std::vector<std::uint8_t>(48 + 100, 0);
    WriteBytes(folder / "odd.jpg", container);
    // The output name odd.jpg is the input itself. The run must fail, and the input must come
    // through unchanged.
    const QvnRun result = Qvn({"unwrap", Text(folder / "odd.jpg")});
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_EQ(ReadBytes(folder / "odd.jpg"), container);
}

TEST(Qvn, MakePreviewAndInfo) {
    TempFolder folder;
    DibBitmap picture(120, 90, 24);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) picture.SetPixel(x, y, {static_cast<std::uint8_t>(2 * x), 80, 160});
    WriteBytes(folder / "pic.bmp", WriteBmp24(picture));

    // With --fit pad, the 120x90 picture is fitted to loading1 without cropping. Six containers
    // are written, with one stdout line each.
    const QvnRun made = Qvn({"make", "loading1", Text(folder / "pic.bmp"), "-o", Text(folder / "out"), "--fit", "pad"});
    ASSERT_EQ(made.status, kExitOk) << made.err;
    EXPECT_EQ(std::count(made.out.begin(), made.out.end(), '\n'), 6);
    EXPECT_TRUE(FileExists(folder / "out" / "lo_back_im06.ozj"));

    const QvnRun preview = Qvn({"preview", "loading1", Text(folder / "out"), "-o", Text(folder / "whole.bmp")});
    ASSERT_EQ(preview.status, kExitOk) << preview.err;
    const DibBitmap whole = LoadPicture(folder / "whole.bmp");
    // The preview composes the loading1 tiles into one picture of 1280x735.
    EXPECT_EQ(whole.width(), 1280);
    EXPECT_EQ(whole.height(), 735);

    // info takes several files in one run; only the preview's line is checked.
    const QvnRun info = Qvn({"info", Text(folder / "whole.bmp"), Text(folder / "pic.bmp")});
    EXPECT_EQ(info.status, kExitOk) << info.err;
    EXPECT_NE(info.out.find("BMP, 1280x735, 24 bits"), std::string::npos) << info.out;

    // A missing tile is named and no preview is written.
    std::filesystem::remove(folder / "out" / "lo_back_im03.ozj");
    // With tile 3 gone, the preview must fail, name that tile and write nothing at all, not even
    // part of the picture.
    const QvnRun incomplete = Qvn({"preview", "loading1", Text(folder / "out"), "-o", Text(folder / "part.jpg")});
    EXPECT_EQ(incomplete.status, kExitFailed);
    EXPECT_NE(incomplete.err.find("lo_back_im03.ozj"), std::string::npos) << incomplete.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "part.jpg"));
}

// A picture that cannot be used is one line that names the file first, as
// the tools beside qvn say it, and nothing is written.
TEST(Qvn, MakeReportsAPictureItCannotReadOnOneLine) {
    TempFolder folder;
    WriteBytes(folder / "fake.jpg", std::vector<std::uint8_t>{'n', 'o', 'p', 'e'});
    // A folder with a picture's name, so that "is a folder" is reported instead of a read error.
    std::filesystem::create_directory(folder / "pictures.jpg");
    const struct {
        std::vector<std::string> args;
        std::string says;
    } rows[] = {
        {{"make", "all", Text(folder / "missing.jpg")}, Text(folder / "missing.jpg") + ": no such file"},
        {{"make", "all", Text(folder / "pictures.jpg")}, Text(folder / "pictures.jpg") + ": is a folder"},
        {{"make", "all", Text(folder / "fake.jpg")}, Text(folder / "fake.jpg") + ": not a picture"},
        {{"info", Text(folder / "missing.png")}, Text(folder / "missing.png") + ": no such file"},
        {{"wrap", Text(folder / "missing.jpg")}, Text(folder / "missing.jpg") + ": no such file"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = row.args;
        // Each command but info also gets -o out. A failing make or wrap must leave that folder
        // empty.
        if (args[0] != "info") args.insert(args.end(), {"-o", Text(folder / "out")});
        const QvnRun result = Qvn(args);
        EXPECT_EQ(result.status, kExitFailed);
        // The cause as the platform's decoder gives it ends the line.
        EXPECT_EQ(result.err.rfind("qvn: " + row.says, 0), 0u) << result.err;
        // Exactly one newline: the whole report is one line.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    // out must exist for is_empty not to throw. qvn makes the last folder of -o, and the checks
    // below require that it stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));
}

// A header that cannot be read is reported with its cause.
TEST(Qvn, InfoSaysWhatIsWrongWithAHeader) {
    TempFolder folder;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"short.png", {0x89, 0x50}, "the file ends inside its header"},
        {"far.tif", {'I', 'I', 42, 0, 0xF0, 0, 0, 0}, "the file ends inside its header"},  // directory past the end
        {"deep.tif",  // one entry: bits per sample 256
         {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x02, 0x01, 3, 0, 1, 0, 0, 0, 0x00, 0x01, 0, 0, 0, 0, 0, 0},
         "a value in its header is out of range"},
    };
    // Each broken header must fail info with "<name>: <cause>" on stderr.
    for (const auto& c : cases) {
        WriteBytes(folder / c.name, c.bytes);
        const QvnRun result = Qvn({"info", Text(folder / c.name)});
        EXPECT_EQ(result.status, kExitFailed) << c.name;
        EXPECT_NE(result.err.find(std::string(c.name) + ": " + c.says), std::string::npos) << result.err;
    }
}

// Sides of 32,768 and more, and the formats the picture loader reads beyond
// the old header reader's, from hand-made headers and a fixture.
TEST(Qvn, InfoGivesEverySizeAndFormatThatMakeReads) {
    TempFolder folder;
    using B = std::vector<std::uint8_t>;
    // A PNG signature and IHDR chunk with no pixel data: info reads only the header.
    const B png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                   0, 0, 0x9C, 0x40, 0, 0, 0, 2, 8, 2, 0, 0, 0, 0, 0, 0, 0};
    const B gif = {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x9C, 0xE8, 0x80, 0x80, 0, 0, 0, 0, 0};
    // 54 bytes: the 14-byte BMP file header and the 40-byte info header, with only the fields set
    // below filled in.
    B bmp(54, 0);
    // The "BM" signature at offsets 0 and 1.
    for (const auto& [at, value] : {std::pair{0, 'B'}, std::pair{1, 'M'}}) bmp[at] = static_cast<std::uint8_t>(value);
    bmp[14] = 40, bmp[18] = 0x40, bmp[19] = 0x9C, bmp[22] = 0x18, bmp[23] = 0xFC, bmp[24] = 0xFF, bmp[25] = 0xFF;  // height -1000
    bmp[26] = 1, bmp[28] = 24;
    // SOI, then an arithmetic-coded sequential frame header (SOF9), 40000 x 3 pixels.
    const B arithmetic = {0xFF, 0xD8, 0xFF, 0xC9, 0, 17, 8, 0, 3, 0x9C, 0x40, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1};
    const struct {
        const char* name;
        B bytes;
        const char* says;
    } cases[] = {
        {"wide.png", png, "PNG, 40000x2, 24 bits"},
        {"wide.gif", gif, "GIF, 40000x33000"},
        {"wide.bmp", bmp, "BMP, 40000x1000, 24 bits"},
        {"arithmetic.jpg", arithmetic, "JPEG (extended sequential, arithmetic-coded), 40000x3, 24 bits"},
        {"quadrants.webp", ReadBytes(std::filesystem::path(QUORVANE_TEST_FIXTURES) / "quadrants.webp"), "WebP, 32x16"},
    };
    for (const auto& c : cases) {
        WriteBytes(folder / c.name, c.bytes);
        const QvnRun result = Qvn({"info", Text(folder / c.name)});
        EXPECT_EQ(result.status, kExitOk) << c.name << ": " << result.err;
        // Each file must succeed and print "<name>: <description>" as given in its row.
        EXPECT_NE(result.out.find(std::string(c.name) + ": " + c.says), std::string::npos) << result.out;
    }
}

// The preview's format follows the name's extension, in any letter case;
// other extensions are a usage error and nothing is written.
TEST(Qvn, PreviewWritesTheFormatItsNameAsksFor) {
    TempFolder folder;
    WritePictureFile(folder / "pic.bmp", RampPicture(120, 90, 90));
    // A made footer folder that every preview below reads.
    ASSERT_EQ(Qvn({"make", "footer", Text(folder / "pic.bmp"), "-o", Text(folder / "out")}).status, kExitOk);
    using B = std::vector<std::uint8_t>;
    const struct {
        const char* name;
        B signature;
    } cases[] = {{"a.png", {0x89, 'P', 'N', 'G'}}, {"b.PNG", {0x89, 'P', 'N', 'G'}}, {"c.jpg", {0xFF, 0xD8, 0xFF}},
                 {"d.jpeg", {0xFF, 0xD8, 0xFF}},   {"e.bmp", {'B', 'M'}}};
    for (const auto& c : cases) {
        const QvnRun result = Qvn({"preview", "footer", Text(folder / "out"), "-o", Text(folder / c.name)});
        ASSERT_EQ(result.status, kExitOk) << c.name << ": " << result.err;
        const B bytes = ReadBytes(folder / c.name);
        // The size test comes first, so std::equal never reads past the end of a file shorter than
        // the signature.
        EXPECT_TRUE(bytes.size() > c.signature.size() && std::equal(c.signature.begin(), c.signature.end(), bytes.begin()))
            << c.name;
        // Whatever the format, the preview must decode back to the footer's 800x100.
        const DibBitmap shown = LoadPicture(folder / c.name);
        EXPECT_EQ(shown.width(), 800) << c.name;
        EXPECT_EQ(shown.height(), 100) << c.name;
    }
    // A folder holding part of a kind: one line names every missing file.
    std::filesystem::remove(folder / "out" / "lo_back_s5_04.ozj");
    const QvnRun part = Qvn({"preview", "screen", Text(folder / "out"), "-o", Text(folder / "part.png")});
    EXPECT_EQ(part.status, kExitFailed);
    // Every missing file appears, in order, joined by ", " with "and" before the last, on exactly
    // one stderr line.
    EXPECT_EQ(part.err, "qvn: " + Text(folder / "out") + ": missing New_lo_back_01.ozj, New_lo_back_02.ozj, " +
                            "lo_back_im01.ozj, lo_back_im02.ozj, lo_back_im03.ozj, lo_back_im04.ozj, " +
                            "lo_back_im05.ozj, lo_back_im06.ozj and lo_back_s5_04.ozj\n");
    const QvnRun gif = Qvn({"preview", "footer", Text(folder / "out"), "-o", Text(folder / "f.gif")});
    // An unsupported extension is a usage error that suggests .png, and no file is written.
    EXPECT_EQ(gif.status, kExitUsage);
    EXPECT_NE(gif.err.find(".png"), std::string::npos) << gif.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "f.gif"));
}

// Help where people look for it: per command, and kinds in any letter case.
TEST(Qvn, HelpPerCommandAndKindsInAnyCase) {
    for (const char* command : {"make", "preview", "check", "restore", "info", "kinds", "wrap", "unwrap", "help"}) {
        // "qvn <command> --help" and "qvn help <command>" must print the same text, starting with
        // "usage: qvn <command>".
        const QvnRun asked = Qvn({command, "--help"}), helped = Qvn({"help", command});
        EXPECT_EQ(asked.status, kExitOk) << command;
        EXPECT_EQ(asked.out.rfind(std::string("usage: qvn ") + command, 0), 0u) << asked.out;
        EXPECT_EQ(helped.out, asked.out) << command;
    }
    // --help after other arguments still shows make's help, which covers --quality.
    EXPECT_NE(Qvn({"make", "load", "x.jpg", "--help"}).out.find("--quality"), std::string::npos);
    // Help for an unknown command is a usage error.
    EXPECT_EQ(Qvn({"help", "frobnicate"}).status, kExitUsage);

    const struct {
        std::vector<std::string> args;
        const char* lists;
    } unknown[] = {
        {{"make", "zzz", "a.jpg"}, "(headboard, loading1, loading2, footer, load, all or screen)"},
        {{"preview", "zzz", "."}, "(headboard, loading1, loading2, footer, load or screen)"},
        {{"check", ".", "zzz"}, "(headboard, loading1, loading2, footer, load, all or screen)"},
    };
    // The list of kinds in each message depends on the command: preview does not offer "all",
    // while make and check do.
    for (const auto& c : unknown) {
        const QvnRun result = Qvn(c.args);
        EXPECT_EQ(result.status, kExitUsage) << c.args[0];
        EXPECT_NE(result.err.find(std::string("unknown kind zzz ") + c.lists), std::string::npos) << result.err;
    }
    TempFolder folder;
    // Kind names are accepted in any letter case. The empty folder makes check fail, but only
    // after the kinds were understood.
    const QvnRun kinds = Qvn({"check", Text(folder.path()), "FOOTER", "Screen"});
    EXPECT_EQ(kinds.status, kExitFailed) << kinds.err;  // understood; the folder holds no game file
    EXPECT_NE(LineWith(kinds.out, "footer "), "") << kinds.out;
    // A headboard line appears although only footer and screen were asked for, so screen covers
    // headboard too.
    EXPECT_NE(LineWith(kinds.out, "headboard "), "") << kinds.out;
}

// The luminance sampling factors (H << 4 | V) of a JPEG's baseline frame header.
int LuminanceSampling(const std::vector<std::uint8_t>& jpeg) {
    // It stops at the first FF C0, the baseline frame header, whose layout is marker (2), length
    // (2), precision (1), height (2), width (2) and component count (1). The first component's id
    // comes next, and its sampling byte is at i + 11. For example, 0x22 is 2x2 luma sampling
    // (chroma halved each way) and 0x11 is 1x1 (4:4:4).
    for (std::size_t i = 0; i + 11 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return jpeg[i + 11];
    // -1 means no baseline frame header was found, for example in a progressive JPEG.
    return -1;
}

// --quality and --chroma reach every tile: lower quality, smaller files;
// full chroma, 4:4:4 sampling; each still a sound container.
TEST(Qvn, QualityAndChromaReachEveryTile) {
    TempFolder folder;
    WritePictureFile(folder / "pic.bmp", RampPicture(300, 200, 90));
    const struct {
        const char* name;
        std::vector<std::string> options;
        int sampling;
    } runs[] = {
        {"q30", {"--quality", "30"}, 0x22},
        {"default", {}, 0x22},
        {"q95", {"--quality", "95"}, 0x22},
        {"q95-full", {"--quality", "95", "--chroma", "full"}, 0x11},
    };
    // The sizes are filled in the order of `runs`, so each index matches a run.
    std::vector<std::uintmax_t> sizes;
    for (const auto& run : runs) {
        std::vector<std::string> args = {"make", "footer", Text(folder / "pic.bmp"), "-o", Text(folder / run.name)};
        args.insert(args.end(), run.options.begin(), run.options.end());
        const QvnRun made = Qvn(args);
        ASSERT_EQ(made.status, kExitOk) << run.name << ": " << made.err;
        // Each folder must also pass check, so lower quality never gives an unsound container.
        EXPECT_EQ(Qvn({"check", Text(folder / run.name), "footer"}).status, kExitOk) << run.name;
        const std::vector<std::uint8_t> container = ReadBytes(folder / run.name / "lo_back_s5_03.ozj");
        // JpegInOzj gives the JPEG inside the container, copied into a vector for
        // LuminanceSampling.
        const auto tile = JpegInOzj(container);
        EXPECT_EQ(LuminanceSampling({tile.begin(), tile.end()}), run.sampling) << run.name;
        sizes.push_back(std::filesystem::file_size(folder / run.name / "lo_back_s5_03.ozj"));
    }
    // Each run should be larger than the one before: quality 30, then the default, then 95, then
    // 95 with full chroma.
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
    EXPECT_LT(sizes[2], sizes[3]);
    // The default is the desktop program's: the same bytes as --quality 75 --chroma half.
    const QvnRun explicitDefault = Qvn({"make", "footer", Text(folder / "pic.bmp"), "-o", Text(folder / "explicit"),
                                        "--quality", "75", "--chroma", "half"});
    ASSERT_EQ(explicitDefault.status, kExitOk);
    // Explicit 75 and half must match the default run byte for byte.
    EXPECT_EQ(ReadBytes(folder / "explicit" / "lo_back_s5_04.ozj"), ReadBytes(folder / "default" / "lo_back_s5_04.ozj"));
    for (const auto& bad : {std::vector<std::string>{"--quality", "0"}, {"--quality", "101"}, {"--quality", "x"},
                            {"--chroma", "quarter"}}) {
        // No -o is given: a bad value is a usage error before any output folder matters.
        std::vector<std::string> args = {"make", "footer", Text(folder / "pic.bmp")};
        args.insert(args.end(), bad.begin(), bad.end());
        // 0, 101, a non-number and an unknown chroma word are each refused.
        EXPECT_EQ(Qvn(args).status, kExitUsage) << bad[0] << " " << bad[1];
    }
}

#ifndef _WIN32
// A folder nothing can be written to is reported once, before any encoding.
TEST(Qvn, AnUnwritableFolderIsOneMessageBeforeAnyWork) {
    TempFolder folder;
    WritePictureFile(folder / "pic.bmp", RampPicture(64, 48, 90));
    // Files cannot be created in /proc on Linux, so the output folder is unusable from the start.
    const QvnRun result = Qvn({"make", "all", Text(folder / "pic.bmp"), "-o", "/proc"});
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("/proc: nothing can be written here"), std::string::npos) << result.err;
    // Empty stdout shows that no tile was reported written before the refusal.
    EXPECT_EQ(result.out, "");
}
#endif

// wrap refuses what no client is known to load, with the reason, unless
// --as-is; a progressive or greyscale JPEG is wrapped without complaint.
TEST(Qvn, WrapRefusesWhatNoClientLoadsUnlessAskedToWrapItAsItIs) {
    TempFolder folder;
    using B = std::vector<std::uint8_t>;
    // It builds the smallest JPEG whose frame header qvn must judge: SOI, a comment of 16 bytes
    // (its length of 18 counts the two length bytes), a frame header with the given marker,
    // precision and component count for an 8x8 picture, each component sampled 1x1, then EOI.
    auto header = [](std::uint8_t marker, std::uint8_t precision, std::uint8_t components) {
        B bytes = {0xFF, 0xD8, 0xFF, 0xFE, 0, 18};  // a comment, so that the file is longer than the container's head
        bytes.insert(bytes.end(), 16, 'c');
        // The frame header's length is 8 bytes plus 3 per component, as the JPEG standard lays it
        // out.
        bytes.insert(bytes.end(), {0xFF, marker, 0, static_cast<std::uint8_t>(8 + 3 * components), precision, 0, 8, 0, 8,
                                   components});
        for (std::uint8_t c = 1; c <= components; ++c) bytes.insert(bytes.end(), {c, 0x11, 0});
        bytes.insert(bytes.end(), {0xFF, 0xD9});
        return bytes;
    };
    B cut = RealJpeg(64);
    // The last 30 bytes are dropped, so the JPEG ends before its end-of-image marker.
    cut.resize(cut.size() - 30);
    B damaged = EncodeJpeg(RampPicture(64, 64, 90), 90);
    // 40 bytes are cut out of the middle of an encoded JPEG. The signed casts let the iterator
    // arithmetic take the halved size.
    damaged.erase(damaged.begin() + static_cast<long>(damaged.size()) / 2, damaged.begin() + static_cast<long>(damaged.size()) / 2 + 40);
    const struct {
        const char* name;
        B jpeg;
        const char* reason;
    } refused[] = {
        {"cmyk.jpg", header(0xC0, 8, 4), "4 components (CMYK)"},
        {"deep.jpg", header(0xC1, 12, 3), "12-bit samples"},
        {"arithmetic.jpg", header(0xC9, 8, 3), "it is an extended sequential, arithmetic-coded JPEG"},
        {"lossless.jpg", header(0xC3, 8, 3), "it is a lossless JPEG"},
        {"cut.jpg", cut, "cut short"},
        {"damaged.jpg", damaged, "damaged"},
    };
    for (const auto& c : refused) {
        WriteBytes(folder / c.name, c.jpeg);
        const QvnRun result = Qvn({"wrap", Text(folder / c.name)});
        EXPECT_EQ(result.status, kExitFailed) << c.name;
        // The refusal must give the reason and point to --as-is.
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find("--as-is"), std::string::npos) << result.err;
        // The container name wrap would use: the same path with .ozj.
        const std::filesystem::path container = (folder / c.name).replace_extension(".ozj");
        EXPECT_FALSE(std::filesystem::exists(container)) << c.name;
        const QvnRun asIs = Qvn({"wrap", Text(folder / c.name), "--as-is"});
        EXPECT_EQ(asIs.status, kExitOk) << c.name << ": " << asIs.err;
        // With --as-is the JPEG is wrapped anyway, with a warning on stdout.
        EXPECT_NE(asIs.out.find("no game client is known to load it"), std::string::npos) << asIs.out;
        // The container must hold exactly the refused bytes, wrapped as WrapJpegInOzj wraps them.
        EXPECT_EQ(ReadBytes(container), WrapJpegInOzj(c.jpeg)) << c.name;
    }
#ifdef QUORVANE_HAVE_LIBJPEG
    for (const auto variant : {testing::LibjpegVariant::Progressive, testing::LibjpegVariant::Greyscale}) {
        WriteBytes(folder / "fine.jpg", testing::EncodeWithLibjpeg(RampPicture(64, 64, 90), 90, variant));
        // Both libjpeg variants go through the same fine.jpg, and each must wrap with status ok.
        const QvnRun result = Qvn({"wrap", Text(folder / "fine.jpg"), "--no-backup"});
        EXPECT_EQ(result.status, kExitOk) << result.err;
    }
#endif
}

// A client folder as `qvn make all` leaves it.
void MakeAll(const std::filesystem::path& folder) {
    // The picture goes into the parent folder, so the client folder holds only what make wrote.
    const std::filesystem::path picture = folder.parent_path() / "picture.bmp";
    WritePictureFile(picture, RampPicture(320, 240, 90));
    const QvnRun made = Qvn({"make", "all", Text(picture), "-o", Text(folder)});
    // A failed ASSERT here returns only from MakeAll; the calling test goes on.
    ASSERT_EQ(made.status, kExitOk) << made.err;
}

void WriteContainer(const std::filesystem::path& file, const std::vector<std::uint8_t>& jpeg) {
    // It writes a container in qvn's own layout around any JPEG, such as one with the wrong size
    // for its tile.
    WriteBytes(file, WrapJpegInOzj(jpeg));
}

// Each case spoils one file of a made folder; the check must fail that file's
// kind with a detail naming the file, and pass every other kind.
TEST(Qvn, CheckFindsWhatIsWrongWithAClientFolder) {
    using Spoil = std::function<void(const std::filesystem::path&)>;
    // The fields are a label, a change to a copy of the made folder, the kind whose line must show
    // `state`, the file whose line must hold `detail`, and that detail.
    const struct {
        const char* name;
        Spoil spoil;
        const char* kind;
        const char* state;
        const char* file;
        const char* detail;
    } cases[] = {
        {"damaged container",
         [](const auto& dir) {
             auto bytes = ReadBytes(dir / "lo_back_im02.ozj");
             // Halving the file cuts the container short.
             bytes.resize(bytes.size() / 2);
             WriteBytes(dir / "lo_back_im02.ozj", bytes);
         },
         "loading1", "damaged", "lo_back_im02.ozj", "cut short"},
        {"damaged picture data",
         [](const auto& dir) {
             auto bytes = ReadBytes(dir / "lo_back_im05.ozj");
             // 300 bytes are removed from the middle, so the picture data no longer decodes.
             bytes.erase(bytes.begin() + bytes.size() / 2, bytes.begin() + bytes.size() / 2 + 300);
             WriteBytes(dir / "lo_back_im05.ozj", bytes);
         },
         "loading1", "damaged", "lo_back_im05.ozj", "does not decode"},
        {"wrong tile size", [](const auto& dir) { WriteContainer(dir / "New_lo_back_01.ozj", EncodeJpeg(RampPicture(400, 70, 90), 75)); },
         "headboard", "damaged", "New_lo_back_01.ozj", "400x70"},
        {"bare container", [](const auto& dir) { WriteBytes(dir / "lo_back_s5_im01.ozj", EncodeJpeg(RampPicture(512, 512, 90), 75)); },
         "loading2", "damaged", "lo_back_s5_im01.ozj", "no head"},
        {"head not the JPEG's",
         [](const auto& dir) {
             auto bytes = ReadBytes(dir / "LSBg03.ozj");
             // Byte 10 lies in the 24-byte head, so after the flip the head no longer copies the
             // JPEG's first bytes. The kind stays ok and only a note is given.
             bytes[10] ^= 0x55;
             WriteBytes(dir / "LSBg03.ozj", bytes);
         },
         "load", "ok", "LSBg03.ozj", "note: its head is not a copy"},  // the client skips the head
        {"missing file", [](const auto& dir) { std::filesystem::remove(dir / "lo_back_s5_04.ozj"); },
         "footer", "incomplete", "lo_back_s5_04.ozj", "missing"},
#ifndef _WIN32  // a Windows file system keeps one name of each
        {"letter-case twins", [](const auto& dir) { std::filesystem::copy_file(dir / "LSBg02.ozj", dir / "LSBG02.OZJ"); },
         "load", "damaged", "LSBg02.ozj", "also there as LSBG02.OZJ"},
#endif
    };
    TempFolder folder;
    MakeAll(folder / "made");
    // The unspoiled folder must pass, with every kind's line reading ok.
    const QvnRun sound = Qvn({"check", Text(folder / "made")});
    EXPECT_EQ(sound.status, kExitOk) << sound.out;
    for (const InterfaceKind& kind : InterfaceKinds())
        EXPECT_NE(LineWith(sound.out, std::string(kind.cliName) + " ").find(" ok "), std::string::npos) << sound.out;

    for (const auto& c : cases) {
        const std::filesystem::path client = folder / c.name;
        // Each case spoils its own copy, so the changes never add up across cases.
        std::filesystem::copy(folder / "made", client);
        c.spoil(client);
        const QvnRun result = Qvn({"check", Text(client)});
        // Only the spoiled head keeps its kind ok, so only that case may exit with kExitOk.
        EXPECT_EQ(result.status, std::string(c.state) == "ok" ? kExitOk : kExitFailed) << c.name;
        for (const InterfaceKind& kind : InterfaceKinds()) {
            const std::string line = LineWith(result.out, std::string(kind.cliName) + " ");
            // Every kind except the spoiled one must still read ok.
            const std::string state = kind.cliName == c.kind ? c.state : "ok";
            EXPECT_NE(line.find(" " + state + " "), std::string::npos) << c.name << ": " << line;
        }
        EXPECT_NE(LineWith(result.out, std::string(c.file) + ":").find(c.detail), std::string::npos)
            << c.name << ":\n" << result.out;
    }
}

// unwrap and preview leave a file in their way as it is, unless --force.
TEST(Qvn, UnwrapAndPreviewReplaceNothingUnlessForced) {
    TempFolder folder;
    MakeAll(folder / "client");
    const std::vector<std::uint8_t> edited = {'m', 'i', 'n', 'e'};
    const std::filesystem::path jpg = folder / "client" / "LSBg01.jpg", png = folder / "whole.bmp";
    // The unforced pass comes first. The edited bytes are written again before each pass, so the
    // forced pass also meets a file in its way.
    for (const bool force : {false, true}) {
        WriteBytes(jpg, edited);
        WriteBytes(png, edited);
        std::vector<std::string> unwrap = {"unwrap", Text(folder / "client" / "LSBg01.ozj")};
        std::vector<std::string> preview = {"preview", "load", Text(folder / "client"), "-o", Text(png)};
        // The comma adds --force to both commands in one statement.
        if (force) unwrap.push_back("--force"), preview.push_back("--force");
        for (const auto& [args, file] : {std::pair{unwrap, jpg}, std::pair{preview, png}}) {
            const QvnRun result = Qvn(args);
            EXPECT_EQ(result.status, force ? kExitOk : kExitFailed) << args[0] << ": " << result.err;
            // The edited file survives only when --force is absent.
            EXPECT_EQ(ReadBytes(file) == edited, !force) << args[0];
            if (!force) {
                // A refusal must mention --force as the way to replace the file.
                EXPECT_NE(result.err.find("--force"), std::string::npos) << result.err;
            }
        }
    }
}

// A container cut short is refused by unwrap, which writes nothing.
TEST(Qvn, UnwrapRefusesAContainerCutShort) {
    TempFolder folder;
    auto container = WrapJpegInOzj(EncodeJpeg(RampPicture(64, 64, 90), 75));
    // Dropping 40 bytes eats into the JPEG itself.
    container.resize(container.size() - 40);
    WriteBytes(folder / "cut.ozj", container);
    const QvnRun result = Qvn({"unwrap", Text(folder / "cut.ozj")});
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_NE(result.err.find("cut short"), std::string::npos) << result.err;
    // Nothing is written for a container cut short.
    EXPECT_FALSE(std::filesystem::exists(folder / "cut.jpg"));
}

// A container as a client ships it: the head, a JPEG with a large APP1
// segment after its JFIF one, and nothing after the JPEG.
std::vector<std::uint8_t> ClientContainer(const std::vector<std::uint8_t>& ourJpeg) {
    // This assumes ourJpeg opens with SOI and then APP0. The big-endian length at bytes 4 and 5
    // counts itself, so the APP0 segment ends at 4 plus that length. A length of 16 gives 20, for
    // example.
    const std::size_t afterApp0 = 4 + (std::size_t(ourJpeg[4]) << 8 | ourJpeg[5]);
    std::vector<std::uint8_t> jpeg(ourJpeg.begin(), ourJpeg.begin() + afterApp0);
    const std::size_t app1Length = 3000;
    // The APP1 marker, a length of 3000 (which counts its own two bytes) and the six-byte Exif
    // identifier: 10 bytes in all.
    for (const int b : {0xFF, 0xE1, int(app1Length >> 8), int(app1Length & 0xFF), int('E'), int('x'), int('i'), int('f'), 0, 0})
        jpeg.push_back(static_cast<std::uint8_t>(b));
    // The loop adds 2992 filler bytes from i = 8 to 2999, so 2 + 6 + 2992 make the declared 3000.
    // Every fifth byte is 0xFF, so a reader must skip the segment by its length rather than scan
    // for markers.
    for (std::size_t i = 8; i < app1Length; ++i) jpeg.push_back(i % 5 == 0 ? 0xFF : static_cast<std::uint8_t>(i));
    jpeg.insert(jpeg.end(), ourJpeg.begin() + afterApp0, ourJpeg.end());
    // The head is a copy of the JPEG's first 24 bytes, then the whole JPEG follows, with no tail
    // after it.
    std::vector<std::uint8_t> container(24 + jpeg.size());
    std::copy_n(jpeg.begin(), 24, container.begin());
    std::copy(jpeg.begin(), jpeg.end(), container.begin() + 24);
    return container;
}

std::string UpperCase(std::string text) {
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A client folder as a real client ships it: every container in the
// client's layout, under upper-case names; one progressive, one greyscale.
// Every command reads them as they are, and make replaces them in place.
TEST(Qvn, ReadsAClientsOwnFilesAsTheyAreAndReplacesThemInPlace) {
    TempFolder folder;
    MakeAll(folder / "made");
    const std::filesystem::path client = folder / "client";
    std::filesystem::create_directory(client);
    // Each name is keyed as it is written to disk, so the expected names below are exactly these
    // keys, sorted.
    std::map<std::string, std::vector<std::uint8_t>> shipped;  // name on disk, content
    for (const InterfaceKind& kind : InterfaceKinds())
        for (const Tile& tile : kind.tiles) {
            const std::vector<std::uint8_t> ours = ReadBytes(folder / "made" / tile.ContainerName());
            const auto jpeg = JpegInOzj(ours);
            std::string name = tile.ContainerName();
            // Load files keep their stem and only the extension becomes OZJ (LSBg01.OZJ); the
            // others are fully upper-cased (LO_BACK_IM01.OZJ).
            name = kind.cliName == std::string("load") ? name.substr(0, name.size() - 3) + "OZJ" : UpperCase(name);
            shipped[name] = ClientContainer({jpeg.begin(), jpeg.end()});
        }
#ifdef QUORVANE_HAVE_LIBJPEG
    // These two replace the converted files with a progressive and a greyscale JPEG in the
    // client's layout.
    shipped["LO_BACK_IM06.OZJ"] =
        ClientContainer(testing::EncodeWithLibjpeg(RampPicture(256, 223, 90), 95, testing::LibjpegVariant::Progressive));
    shipped["LO_BACK_S5_03.OZJ"] =
        ClientContainer(testing::EncodeWithLibjpeg(RampPicture(400, 100, 90), 95, testing::LibjpegVariant::Greyscale));
#endif
    // From here on, the client folder holds only the shipped files.
    for (const auto& [name, bytes] : shipped) WriteBytes(client / name, bytes);

    const QvnRun checked = Qvn({"check", Text(client)});
    EXPECT_EQ(checked.status, kExitOk) << checked.out;
    for (const InterfaceKind& kind : InterfaceKinds())
        EXPECT_NE(LineWith(checked.out, std::string(kind.cliName) + " ").find(" ok "), std::string::npos) << checked.out;
#ifdef QUORVANE_HAVE_LIBJPEG
    // Notes name each file as its kind names it, in lower case, although the disk holds the
    // upper-case name.
    EXPECT_NE(LineWith(checked.out, "lo_back_im06.ozj: note:").find("progressive"), std::string::npos) << checked.out;
    EXPECT_NE(LineWith(checked.out, "lo_back_s5_03.ozj: note:").find("greyscale"), std::string::npos) << checked.out;
#endif

    // info reads every one, by the JPEG inside.
    std::vector<std::string> infoArgs = {"info"};
    // Every shipped file is given to one info run.
    for (const auto& [name, bytes] : shipped) infoArgs.push_back(Text(client / name));
    const QvnRun info = Qvn(infoArgs);
    EXPECT_EQ(info.status, kExitOk) << info.err;
    for (const auto& [name, bytes] : shipped)
        EXPECT_NE(LineWith(info.out, name + ": JPEG (").find(" in an .ozj container (JPEG at offset 24, after its head)"),
                  std::string::npos)
            << name << ":\n" << info.out;
    EXPECT_NE(LineWith(info.out, "LSBg01.OZJ: ").find(", 400x512, 24 bits, "), std::string::npos) << info.out;

    const QvnRun unwrapped = Qvn({"unwrap", Text(client / "LSBg01.OZJ"), "-o", Text(folder.path())});
    ASSERT_EQ(unwrapped.status, kExitOk) << unwrapped.err;
    const std::vector<std::uint8_t>& lsbg = shipped["LSBg01.OZJ"];
    // With no tail, the unwrapped JPEG is every byte after the 24-byte head.
    EXPECT_EQ(ReadBytes(folder / "LSBg01.jpg"), std::vector<std::uint8_t>(lsbg.begin() + 24, lsbg.end()));

    for (const char* kind : {"load", "headboard"}) {
        const QvnRun preview = Qvn({"preview", kind, Text(client), "-o", Text(folder / (std::string(kind) + ".bmp"))});
        EXPECT_EQ(preview.status, kExitOk) << kind << ": " << preview.err;
    }
    // The screen preview needs every kind of the screen, so it reads the whole upper-case folder.
    const QvnRun screen = Qvn({"preview", "screen", Text(client), "-o", Text(folder / "screen.bmp")});
    EXPECT_EQ(screen.status, kExitOk) << screen.err;

    // wrap follows the same rule, and keeps the client's layout: no trailer.
    const std::vector<std::uint8_t> tile = EncodeJpeg(RampPicture(400, 100, 90), 75);
    WriteBytes(folder / "lo_back_s5_03.jpg", tile);
    // The client already holds LO_BACK_S5_03.OZJ, so wrap must replace that file under its own
    // name.
    const QvnRun wrapped = Qvn({"wrap", Text(folder / "lo_back_s5_03.jpg"), "-o", Text(client)});
    ASSERT_EQ(wrapped.status, kExitOk) << wrapped.err;
    std::vector<std::uint8_t> withoutTrailer = WrapJpegInOzj(tile);
    // The client layout has no tail, so the expected bytes are qvn's own container less
    // kOzjTailLength.
    withoutTrailer.resize(withoutTrailer.size() - kOzjTailLength);
    EXPECT_EQ(ReadBytes(client / "LO_BACK_S5_03.OZJ"), withoutTrailer);
    // The backup folder wrap made is removed, so the one make leaves later is the only entry
    // there; the backup check reads the first entry of that folder.
    std::filesystem::remove_all(client / ".quorvane-backup");
    // Names on disk exactly as shipped: nothing was written beside a file
    // under another letter case (a check that also holds where the file
    // system ignores case).
    auto namesOnDisk = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(client))
            if (entry.path().filename() != ".quorvane-backup") names.push_back(PathText(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    };
    std::vector<std::string> shippedNames;
    for (const auto& [name, bytes] : shipped) shippedNames.push_back(name);
    // No file was added under another letter case.
    EXPECT_EQ(namesOnDisk(), shippedNames);

    WritePictureFile(folder / "new.bmp", RampPicture(200, 100, 90));
    // make load must overwrite the four load containers in place, under their upper-case
    // extensions.
    const QvnRun made = Qvn({"make", "load", Text(folder / "new.bmp"), "-o", Text(client)});
    ASSERT_EQ(made.status, kExitOk) << made.err;
    for (const char* name : {"LSBg01.OZJ", "LSBg02.OZJ", "LSBg03.OZJ", "LSBg04.OZJ"}) {
        EXPECT_NE(ReadBytes(client / name), shipped[name]) << name << " was not replaced";
        const auto backups = std::filesystem::directory_iterator(client / ".quorvane-backup");
        // The backup keeps each file as shipped.
        EXPECT_EQ(ReadBytes(backups->path() / name), shipped[name]) << name << " was not backed up";
    }
    std::vector<std::string> withCopies = shippedNames;
    // make load also writes the four "(copia).jpg" files, which are new names in the folder.
    for (const char* copy : {"LSBg01(copia).jpg", "LSBg02(copia).jpg", "LSBg03(copia).jpg", "LSBg04(copia).jpg"})
        withCopies.push_back(copy);
    std::sort(withCopies.begin(), withCopies.end());
    EXPECT_EQ(namesOnDisk(), withCopies);
}

// A kind none of whose files are there is absent, which is no failure; the
// kinds asked for are the only ones checked.
TEST(Qvn, CheckPassesAbsentKindsAndChecksOnlyTheKindsAsked) {
    TempFolder folder;
    MakeAll(folder / "client");
    // Without both of its files, headboard is absent.
    for (const char* name : {"New_lo_back_01.ozj", "New_lo_back_02.ozj"}) std::filesystem::remove(folder / "client" / name);
    // With one of its files gone, loading1 is incomplete.
    std::filesystem::remove(folder / "client" / "lo_back_im01.ozj");

    const QvnRun asked = Qvn({"check", Text(folder / "client"), "headboard", "footer"});
    // Asked only for headboard and footer, check passes: an absent kind is no failure, and
    // loading1 is not looked at.
    EXPECT_EQ(asked.status, kExitOk) << asked.out;
    EXPECT_NE(LineWith(asked.out, "headboard ").find(" absent "), std::string::npos) << asked.out;
    EXPECT_EQ(LineWith(asked.out, "loading1 "), "") << asked.out;

    const QvnRun all = Qvn({"check", Text(folder / "client")});
    // Unasked, every kind is checked, and the incomplete loading1 fails the folder.
    EXPECT_EQ(all.status, kExitFailed) << all.out;
    EXPECT_NE(LineWith(all.out, "loading1 ").find(" incomplete "), std::string::npos) << all.out;
}

// The same findings for scripts: one object per file, in the kind's order.
TEST(Qvn, CheckSpeaksJsonForScripts) {
    TempFolder folder;
    MakeAll(folder / "client");
    std::filesystem::remove(folder / "client" / "lo_back_s5_04.ozj");
    // A 40x10 JPEG where the footer expects a tile of 400x100.
    WriteContainer(folder / "client" / "lo_back_s5_03.ozj", EncodeJpeg(RampPicture(40, 10, 90), 75));

    const QvnRun result = Qvn({"check", Text(folder / "client"), "footer", "--json"});
    EXPECT_EQ(result.status, kExitFailed);
    const std::string& json = result.out;
    EXPECT_NE(json.find("\"sound\": false"), std::string::npos) << json;
    EXPECT_NE(json.find("\"kind\": \"footer\", \"state\": \"damaged\""), std::string::npos) << json;
    // Each file's object sits on one line, so LineWith finds it by its name.
    const std::string first = LineWith(json, "\"name\": \"lo_back_s5_03.ozj\"");
    EXPECT_NE(first.find("\"width\": 40, \"height\": 10"), std::string::npos) << first;
    EXPECT_NE(first.find("\"expected_width\": 400, \"expected_height\": 100"), std::string::npos) << first;
    const std::string second = LineWith(json, "\"name\": \"lo_back_s5_04.ozj\"");
    EXPECT_NE(second.find("\"present\": false"), std::string::npos) << second;
    // The files follow the kind's order: 03 before 04.
    EXPECT_LT(json.find("lo_back_s5_03.ozj"), json.find("lo_back_s5_04.ozj"));
}

#ifndef _WIN32
// A folder name that is not UTF-8 (Linux allows any bytes) still gives valid
// JSON: the stray byte becomes U+FFFD, the rest of the name stays.
TEST(Qvn, CheckJsonStaysValidForNamesThatAreNotUtf8) {
    TempFolder folder;
    const std::filesystem::path client = folder / std::string("client\xFF\xC3(\xC3\xA9");
    std::filesystem::create_directory(client);
    const QvnRun result = Qvn({"check", client.string(), "--json"});
    EXPECT_EQ(result.status, kExitFailed) << result.err;  // it holds no game file
    EXPECT_NE(result.out.find("client\\ufffd\\ufffd(\xC3\xA9\""), std::string::npos) << result.out;
    // No raw 0xFF byte may reach the output.
    EXPECT_EQ(result.out.find('\xFF'), std::string::npos);
    // The exact bytes, for a script to open the folder with.
    std::string hex;
    for (const char c : client.string()) {
        char pair[3];
        // Two lower-case hex digits per byte, taken as unsigned so high bytes are not
        // sign-extended.
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        hex += pair;
    }
    EXPECT_NE(result.out.find("\"folder_bytes\": \"" + hex + "\""), std::string::npos) << result.out;
    // Each file path inside the folder begins with the folder's bytes and then 2f, the hex of '/'.
    EXPECT_NE(result.out.find("\"path_bytes\": \"" + hex + "2f"), std::string::npos) << result.out;
}
#endif


// A folder holding none of the files asked about is not what the user meant:
// the check says what it looked for and, where the client's Interface folder
// is below, to look there.
TEST(Qvn, CheckOfAFolderWithNoGameFileSaysWhereToLook) {
    TempFolder folder;
    const std::filesystem::path data = folder / "Data";
    std::filesystem::create_directories(data / "INTERFACE");
    // The game files lie one level down, in Data/INTERFACE.
    MakeAll(data / "INTERFACE");

    const QvnRun parent = Qvn({"check", Text(data)});
    EXPECT_EQ(parent.status, kExitFailed);
    // The message counts the 20 files of the five kinds, names the first, points to qvn kinds, and
    // gives the INTERFACE folder below to check instead.
    EXPECT_NE(parent.out.find("None of the 20 game files of headboard, loading1, loading2, footer and load "
                              "(New_lo_back_01.ozj and 19 more, as qvn kinds lists them) is in " + Text(data) +
                              ". The client's interface files are in its Interface folder: qvn check " +
                              Text(data / "INTERFACE")),
              std::string::npos)
        << parent.out;
    const QvnRun json = Qvn({"check", Text(folder.path()), "footer", "--json"});
    EXPECT_EQ(json.status, kExitFailed);
    EXPECT_NE(json.out.find("\"problem\": \"None of the 2 game files of footer (lo_back_s5_03.ozj and 1 more"),
              std::string::npos)
        << json.out;
    // From two levels above, in JSON and for footer alone, no Interface folder is suggested.
    EXPECT_EQ(json.out.find("Interface folder"), std::string::npos) << json.out;
    const QvnRun inside = Qvn({"check", Text(data / "INTERFACE"), "--json"});
    EXPECT_EQ(inside.status, kExitOk) << inside.out;
    // "problem" is null when the folder holds what was asked about.
    EXPECT_NE(inside.out.find("\"problem\": null"), std::string::npos) << inside.out;
}

// check --all-containers reads every .ozj, .ozt and .ozb under a folder,
// whatever its name, and names in each what the client refuses or misdraws;
// what it loads well passes, progressive JPEGs with a note.
TEST(Qvn, CheckOfEveryContainerFindsWhatTheClientMisreads) {
    using Bytes = std::vector<std::uint8_t>;
    // The picture file behind a head that copies its first `head` bytes,
    // after `change` has spoiled the picture.
    auto headed = [](Bytes picture, std::size_t head, const std::function<void(Bytes&)>& change = {}) {
        // The change is applied before copying, so the head copies the spoiled picture's first
        // bytes.
        if (change) change(picture);
        Bytes container(head + picture.size());
        std::copy_n(picture.begin(), head, container.begin());
        // The container is `head` bytes copied from the picture, then the whole picture.
        std::copy(picture.begin(), picture.end(), container.begin() + static_cast<std::ptrdiff_t>(head));
        return container;
    };
    BgraPicture texture{5, 3, Bytes(5 * 3 * 4, 200)};
    // The first pixel's alpha byte is set to 0, so the texture has transparency.
    texture.bgra[3] = 0;
    const Bytes tga = WriteTextureTga(texture), jpeg = RealJpeg(16);
    const BmpFile bmp24 = WriteBmp24(RampPicture(5, 3, 40));
    // The BmpFile is copied into plain bytes so that `headed` can take it.
    const Bytes bmp(bmp24.begin(), bmp24.end());
    const struct {
        const char* name;
        Bytes bytes;
        // A null detail marks a sound file, which may at most have a note.
        const char* detail;  // in the file's problem; none: sound
    } files[] = {
        {"Interface/good.ozt", headed(tga, 4), nullptr},
        {"Interface/GOOD.ozj", WrapJpegInOzj(jpeg), nullptr},
        {"Item/good.OZB", headed(bmp, 4), nullptr},
        {"Interface/oddhead.ozt", [&] { Bytes c = headed(tga, 4); c[1] ^= 1; return c; }(), nullptr},
        {"Interface/rgb.ozt", headed(tga, 4, [](Bytes& t) { t[16] = 24; }), "24-bit pixels"},
        {"Interface/topdown.ozt", headed(tga, 4, [](Bytes& t) { t[17] |= 0x20; }), "top-down"},
        {"Interface/rle.ozt", headed(tga, 4, [](Bytes& t) { t[2] = 10; }), "run-length"},
        {"Interface/id.ozt", headed(tga, 4, [](Bytes& t) { t[0] = 3; }), "image ID field"},
        {"Interface/short.ozt", headed(tga, 4, [](Bytes& t) { t.resize(18 + 20); }), "cut short"},
        {"Interface/jpeg.ozt", WrapJpegInOzj(jpeg), "holds a JPEG, not a TGA"},
        {"Item/tga.OZJ", headed(tga, 4), "holds a TGA, not a JPEG"},
        {"Item/short.ozj", headed(Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), 24), "cut short"},
        {"Item/bare.ozj", jpeg, "no head"},
        {"Item/tiny.ozj", [&] { Bytes c(24, 0); c.insert(c.end(), jpeg.begin(), jpeg.begin() + 10); return c; }(),
         "cut short"},  // a JPEG shorter than the head it would copy
        {"Item/oddhead.ozb", [&] { Bytes c = headed(bmp, 4); c[2] ^= 1; return c; }(), nullptr},
        {"Item/tga-named.OZJ", headed(tga, 24), "a TGA named .ozj"},
        {"Item/width0.ozb", headed(bmp, 4, [](Bytes& b) { b[18] = b[19] = b[20] = b[21] = 0; }), "its width is 0"},
        {"Item/offset0.ozb", headed(bmp, 4, [](Bytes& b) { b[10] = b[11] = b[12] = b[13] = 0; }), "inside its headers"},
        {"Item/16bit.ozb", headed(bmp, 4, [](Bytes& b) { b[28] = 16; }), "16-bit pixels"},
        {"Item/topdown.ozb", headed(bmp, 4, [](Bytes& b) { b[25] = 0xFF, b[24] = 0xFF, b[23] = 0xFF, b[22] = 0xFD; }),
         "top-down"},
        {"Item/rle.ozb", headed(bmp, 4, [](Bytes& b) { b[30] = 1; }), "compressed"},
        {"Item/short.ozb", headed(bmp, 4, [](Bytes& b) { b.resize(b.size() - 5); }), "cut short"},
        {"Item/bmp.ozt", headed(bmp, 4), "holds a BMP, not a TGA"},
        {"Item/icon.ozp", headed(EncodePngWithAlpha(texture), 4), nullptr},
        {"Item/short.ozp", headed(EncodePngWithAlpha(texture), 4, [](Bytes& p) { p.resize(p.size() - 12); }), "cut short"},
        {"Item/tga.ozp", headed(tga, 4), "holds a TGA, not a PNG"},
#ifdef QUORVANE_HAVE_LIBJPEG
        {"Item/progressive.ozj",
         WrapJpegInOzj(testing::EncodeWithLibjpeg(RampPicture(16, 8, 90), 90, testing::LibjpegVariant::Progressive)),
         nullptr},
#endif
    };
    TempFolder folder;
    const std::filesystem::path client = folder / "Data";
    int bad = 0;
    for (const auto& f : files) {
        // The Interface and Item subfolders are made as the names need them.
        std::filesystem::create_directories((client / f.name).parent_path());
        WriteBytes(client / f.name, f.bytes);
        // The count of files with a detail must match the summary line.
        bad += f.detail != nullptr;
    }
    const QvnRun checked = Qvn({"check", Text(client), "--all-containers"});
    EXPECT_EQ(checked.status, kExitFailed);
    for (const auto& f : files) {
        const std::string line = LineWith(checked.out, std::string(f.name) + ": ");
        if (f.detail) {
            EXPECT_NE(line.find(f.detail), std::string::npos) << f.name << ":\n" << checked.out;
        } else {
            // A sound file has no line of its own, or only a note.
            EXPECT_TRUE(line.empty() || line.find(": note: ") != std::string::npos) << line;
        }
    }
    EXPECT_NE(checked.out.find(std::to_string(bad) + " files need attention."), std::string::npos) << checked.out;
#ifdef QUORVANE_HAVE_LIBJPEG
    EXPECT_NE(LineWith(checked.out, "Item/progressive.ozj: note:").find("progressive"), std::string::npos) << checked.out;
#endif
    // The three .ozp files are icon, short and tga; the last two have problems.
    EXPECT_NE(LineWith(checked.out, ".ozp ").find("3 files, 2 with problems"), std::string::npos) << checked.out;
    // The client skips a head that is no copy: a note, not a problem.
    for (const char* odd : {"Interface/oddhead.ozt: note:", "Item/oddhead.ozb: note:"})
        EXPECT_NE(LineWith(checked.out, odd).find("head is not a copy"), std::string::npos) << checked.out;
    // Options may come before the folder.
    const QvnRun json = Qvn({"check", "--json", "--all-containers", Text(client)});
    EXPECT_EQ(json.status, kExitFailed);
    EXPECT_NE(LineWith(json.out, "\"name\": \"Item/tga.OZJ\"").find("\"sound\": false, \"problems\": [\"it holds a TGA"),
              std::string::npos)
        << json.out;
    EXPECT_NE(LineWith(json.out, "\"name\": \"Interface/good.ozt\"").find("\"sound\": true"), std::string::npos) << json.out;

    // Only the sound ones: the folder passes; none at all: it fails, and says so.
    for (const auto& f : files)
        if (f.detail) std::filesystem::remove(client / f.name);
    const QvnRun sound = Qvn({"check", Text(client), "--all-containers"});
    EXPECT_EQ(sound.status, kExitOk) << sound.out;
    EXPECT_NE(sound.out.find("Everything present is sound."), std::string::npos) << sound.out;
    std::filesystem::create_directory(folder / "empty");
    const QvnRun empty = Qvn({"check", Text(folder / "empty"), "--all-containers", "--json"});
    EXPECT_EQ(empty.status, kExitFailed);
    // A folder with no container at all fails, and says what it looked for.
    EXPECT_NE(empty.out.find("\"problem\": \"No .ozj, .ozt, .ozb or .ozp file is in"), std::string::npos) << empty.out;
    // Naming kinds together with --all-containers is a usage error.
    EXPECT_EQ(Qvn({"check", Text(client), "footer", "--all-containers"}).status, kExitUsage);
}

#ifndef _WIN32
// Anything under a game file's name that is not a regular file, and game
// files twice under names that differ in letter case, are all found before
// any file is replaced: one message names them, and the folder stays as it was.
TEST(Qvn, MakeRefusesAFolderWithEntriesItCannotReplaceBeforeReplacingAny) {
    TempFolder folder;
    const std::filesystem::path client = folder / "client";
    MakeAll(client);
    WritePictureFile(folder / "other.bmp", RampPicture(320, 240, 10));
    std::filesystem::remove(client / "LSBg03.ozj");
    // A folder takes the place of one game file.
    std::filesystem::create_directory(client / "LSBg03.ozj");
    std::filesystem::remove(client / "lo_back_im02.ozj");
    // A link takes the place of another, pointing at a picture outside the folder.
    std::filesystem::create_symlink(folder / "other.bmp", client / "lo_back_im02.ozj");
    // A copy under a name that differs only in letter case: a twin on a case-sensitive file
    // system.
    std::filesystem::copy_file(client / "LSBg01.ozj", client / "lsbg01.OZJ");
    auto snapshot = [&] {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(client))
            files[Text(entry.path())] = entry.is_regular_file() && !entry.is_symlink() ? ReadBytes(entry.path())
                                                                                       : std::vector<std::uint8_t>{};
        return files;
    };
    const auto before = snapshot();

    const QvnRun refused = Qvn({"make", "all", Text(folder / "other.bmp"), "-o", Text(client)});
    EXPECT_EQ(refused.status, kExitFailed);
    // All three problems, "nothing was replaced" and the --drop-twins hint share one stderr line.
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    for (const char* named : {"nothing was replaced", "LSBg03.ozj is a folder", "lo_back_im02.ozj is a link",
                              "LSBg01.ozj and lsbg01.OZJ are one file", "--drop-twins"})
        EXPECT_NE(refused.err.find(named), std::string::npos) << named << " in " << refused.err;
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(refused.out, "");

    // The twins alone: replaced as one when asked, the other backed up and gone.
    std::filesystem::remove(client / "LSBg03.ozj");
    // With the folder and the link gone, only the twins stand in the way.
    std::filesystem::remove(client / "lo_back_im02.ozj");
    // Twins alone still refuse make without --drop-twins.
    EXPECT_EQ(Qvn({"make", "load", Text(folder / "other.bmp"), "-o", Text(client)}).status, kExitFailed);
    const QvnRun dropped = Qvn({"make", "load", Text(folder / "other.bmp"), "-o", Text(client), "--drop-twins"});
    EXPECT_EQ(dropped.status, kExitOk) << dropped.err;
    // The twin's bytes from before any replacing, to compare after the restore.
    const std::vector<std::uint8_t> twin = before.at(Text(client / "lsbg01.OZJ"));
    std::size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(client))
        left += SameNameIgnoringCase(Text(entry.path().filename()), "LSBg01.ozj");
    EXPECT_EQ(left, 1u);
    EXPECT_NE(dropped.err.find("backed up"), std::string::npos) << dropped.err;
    EXPECT_EQ(Qvn({"restore", Text(client)}).status, kExitOk);
    // restore brings the dropped twin back from the backup under its own name.
    EXPECT_EQ(ReadBytes(client / "lsbg01.OZJ"), twin);
}
#endif

// One rule for -o everywhere: the last folder is made, a mistyped tree is
// not; an option given twice is refused; "--" ends the options.
TEST(Qvn, OutputFolderAndOptionRules) {
    TempFolder folder;
    WritePictureFile(folder / "pic.bmp", RampPicture(64, 48, 9));
    // -o names a folder that does not exist yet; as the last folder of the path, it is made.
    const QvnRun made = Qvn({"make", "footer", Text(folder / "pic.bmp"), "-o", Text(folder / "new")});
    EXPECT_EQ(made.status, kExitOk) << made.err;
    const QvnRun wrapped = Qvn({"unwrap", Text(folder / "new" / "lo_back_s5_03.ozj"), "-o", Text(folder / "jpegs")});
    EXPECT_EQ(wrapped.status, kExitOk) << wrapped.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "jpegs" / "lo_back_s5_03.jpg"));
    for (const char* command : {"make", "unwrap"}) {
        std::vector<std::string> args = {command};
        if (args[0] == "make") args.insert(args.end(), {"footer", Text(folder / "pic.bmp")});
        else args.push_back(Text(folder / "new" / "lo_back_s5_03.ozj"));
        // Two levels are missing here, and only the last of them may be made.
        args.insert(args.end(), {"-o", Text(folder / "missing" / "deeper")});
        const QvnRun mistyped = Qvn(args);
        EXPECT_EQ(mistyped.status, kExitFailed) << command;
        // The message names the first missing folder, and neither level is created.
        EXPECT_EQ(mistyped.err, "qvn: " + Text(folder / "missing") + ": no such folder (only the last folder of -o is made)\n");
        EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    }
    // -o and --output are one option, so giving both counts as giving it twice.
    const QvnRun twice = Qvn({"make", "footer", Text(folder / "pic.bmp"), "-o", Text(folder / "a"), "--output", Text(folder / "b")});
    EXPECT_EQ(twice.status, kExitUsage);
    EXPECT_NE(twice.err.find("--output given twice"), std::string::npos) << twice.err;
    // A flag given twice is refused too.
    EXPECT_EQ(Qvn({"check", Text(folder / "new"), "--json", "--json"}).status, kExitUsage);
    // Values are words in any letter case, as kinds are.
    EXPECT_EQ(Qvn({"make", "footer", Text(folder / "pic.bmp"), "-o", Text(folder / "new"), "--fit", "CROP", "--chroma",
                   "Full"})
                  .status,
              kExitOk);

    // A file name that begins with a dash.
    std::filesystem::copy_file(folder / "new" / "lo_back_s5_03.ozj", folder / "-dash.ozj");
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder is changed so the bare name "-dash.ozj" resolves, and it is set back
    // right after the run, since it applies to the whole process.
    std::filesystem::current_path(folder.path());
    // After "--" the dash-led word is taken as a file, not an option.
    const QvnRun ended = Qvn({"unwrap", "-o", Text(folder / "jpegs"), "--", "-dash.ozj"});
    std::filesystem::current_path(before);
    EXPECT_EQ(ended.status, kExitOk) << ended.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "jpegs" / "-dash.jpg"));
}

// A smooth picture as a function of the screen position (0 to 1 each way):
// stripes across, so that bands drawn a row too high or too low show, and
// gradients, so that bands cut from the wrong part of the picture show.
DibBitmap ScreenPicture(int width, int height) {
    DibBitmap picture(width, height, 24);
    const double pi = 3.14159265358979;
    for (int y = 0; y < height; ++y) {
        // Pixel centres are used, so every size samples the same function over 0 to 1.
        const double v = (y + 0.5) / height;
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width;
            // Red holds 24 sine cycles down the height, for example about 42.7 rows per cycle at
            // 1024 rows, so a band off by a row shows. Green ramps from 40 to 210 across, and blue
            // follows a diagonal cosine. All three stay within 28 to 228, which fits a byte.
            picture.SetPixel(x, y, {static_cast<std::uint8_t>(128 + 100 * std::sin(2 * pi * 24 * v)),
                                    static_cast<std::uint8_t>(40 + 170 * u),
                                    static_cast<std::uint8_t>(128 + 80 * std::cos(2 * pi * (u + 3 * v)))});
        }
    }
    return picture;
}

DibBitmap Rows(const DibBitmap& picture, int top, int count) {
    // The caller keeps top + count within the picture's height.
    DibBitmap rows(picture.width(), count, 24);
    for (int y = 0; y < count; ++y)
        for (int x = 0; x < picture.width(); ++x) rows.SetPixel(x, y, picture.PixelAt(x, top + y));
    return rows;
}

// The title screen made from one picture and composed again at two screen
// sizes shows the picture as scaled to that screen: as a whole, and in the
// rows on both sides of every edge where one kind meets the next.
TEST(Qvn, MakeScreenThenPreviewScreenShowsOnePicture) {
    TempFolder folder;
    WriteBytes(folder / "picture.bmp", WriteBmp24(ScreenPicture(1280, 1024)));
    const QvnRun made = Qvn({"make", "screen", Text(folder / "picture.bmp"), "-o", Text(folder / "client")});
    ASSERT_EQ(made.status, kExitOk) << made.err;
    // One stdout line per file written: 16 files for the screen.
    EXPECT_EQ(std::count(made.out.begin(), made.out.end(), '\n'), 16) << made.out;
    // Both loading sets, so that a client that picks either shows the picture.
    EXPECT_EQ(ReadBytes(folder / "client" / "lo_back_im04.ozj"), ReadBytes(folder / "client" / "lo_back_s5_im04.ozj"));

    // One size matches the picture and one has another aspect ratio.
    for (const auto& [width, height] : {std::pair{1280, 1024}, std::pair{1920, 1080}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::filesystem::path file = folder / (size + ".bmp");
        const QvnRun preview = Qvn({"preview", "screen", Text(folder / "client"), "--size", size, "-o", Text(file)});
        ASSERT_EQ(preview.status, kExitOk) << preview.err;
        // The expected picture is the same function rendered at the preview size: the picture as
        // scaled to that screen.
        const DibBitmap shown = LoadPicture(file), expected = ScreenPicture(width, height);
        ASSERT_EQ(shown.width(), width);
        ASSERT_EQ(shown.height(), height);
        // Across the whole frame, the preview must come within 36 dB PSNR of the expected picture.
        EXPECT_GT(testing::Psnr(shown, expected), 36.0) << size;

        // Six rows on each side of where the headboard ends, the loading band
        // begins and ends and the footer begins.
        for (const double edge : {69 / 600.0, 119 / 1024.0, 854 / 1024.0, 500 / 600.0}) {
            // The edge's row is the fraction times the height, less 6. At 1080 rows, 69/600 gives
            // 124.2, cut to 124, so the rows are 118 to 129.
            const int top = static_cast<int>(edge * height) - 6;
            // Twelve rows straddle each edge, held to a lower PSNR than the whole frame.
            EXPECT_GT(testing::Psnr(Rows(shown, top, 12), Rows(expected, top, 12)), 31.5)
                << size << ", rows " << top << " to " << top + 11;
        }
    }
}

// --focus moves the part a crop keeps: a picture red on its left third and
// blue elsewhere, cropped to the load screen's 4:3, shows red at the left
// edge and blue at the right.
TEST(Qvn, MakeCropsAroundTheFocus) {
    TempFolder folder;
    DibBitmap picture(400, 100, 24);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x) picture.SetPixel(x, y, x < 133 ? Rgb{250, 0, 0} : Rgb{0, 0, 250});
    WriteBytes(folder / "wide.bmp", WriteBmp24(picture));
    struct Case {
        const char* focus;
        bool red;
    };
    // A focus of 0 keeps the left side and 1 the right, while 0.0001 is still close enough to 0 to
    // keep the red.
    for (const Case c : {Case{"0,0.5", true}, Case{"1,0.5", false}, Case{"0.0001,0", true}}) {
        const std::filesystem::path out = folder / (std::string("out") + c.focus);
        const QvnRun made = Qvn({"make", "load", Text(folder / "wide.bmp"), "-o", Text(out), "--fit", "crop", "--focus",
                                 c.focus});
        ASSERT_EQ(made.status, kExitOk) << made.err;
        const std::vector<std::uint8_t> container = ReadBytes(out / "LSBg01.ozj");
        // The JPEG lies between the 24-byte head and the 24 bytes after it, so it starts at 24 and
        // is 48 bytes shorter than the container.
        const DibBitmap tile = DecodePicture(std::span<const std::uint8_t>(container).subspan(24, container.size() - 48));
        // The pixel at (200, 200) must be red when the crop keeps the left and blue otherwise.
        EXPECT_EQ(tile.PixelAt(200, 200).red > 200, c.red) << c.focus;
        EXPECT_EQ(tile.PixelAt(200, 200).blue > 200, !c.red) << c.focus;
    }
    // The middle is the default: --focus 0.5,0.5 makes the files --fit crop makes.
    ASSERT_EQ(Qvn({"make", "load", Text(folder / "wide.bmp"), "-o", Text(folder / "a"), "--fit", "crop"}).status, kExitOk);
    ASSERT_EQ(Qvn({"make", "load", Text(folder / "wide.bmp"), "-o", Text(folder / "b"), "--fit", "crop", "--focus",
                   "0.5,0.5"}).status,
              kExitOk);
    // An explicit centre focus must give the same bytes as no focus.
    EXPECT_EQ(ReadBytes(folder / "a" / "LSBg02.ozj"), ReadBytes(folder / "b" / "LSBg02.ozj"));
}

TEST(Qvn, UsageErrorsExitWithTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"wrap"}, {"wrap", "a.jpg", "-o"}, {"unwrap", "--bogus", "a.ozj"}, {"kinds", "x"},
             {"make", "loading3", "a.jpg"}, {"make", "load"}, {"make", "load", "a.jpg", "--fit", "zoom"},
             {"preview", "load"}, {"info"}, {"check"}, {"check", ".", "loading3"}, {"check", ".", "--fit", "crop"},
             {"restore"}, {"restore", ".", "a", "b"}, {"restore", ".", "a", "--list"}, {"unwrap", "a.ozj", "--no-backup"},
             {"preview", "screen", ".", "--size", "1280x"}, {"preview", "screen", ".", "--size", "0x600"},
             {"preview", "screen", ".", "--size", "20000x600"}, {"preview", "screen", ".", "--size", "8193x600"},
             {"make", "screen", "a.jpg", "--for", "600x8193"}, {"preview", "screen", ".", "--size", "8192x4321"},
             {"preview", "load", ".", "--size", "800x600"},
             {"make", "screen", "a.jpg", "--size", "800x600"}, {"make", "load", "a.jpg", "--focus", "0.5,0.5"},
             {"make", "load", "a.jpg", "--fit", "pad", "--focus", "0.5,0.5"},
             {"make", "load", "a.jpg", "--fit", "crop", "--focus", "0.5"},
             {"make", "load", "a.jpg", "--fit", "crop", "--focus", "1.5,0"},
             {"make", "load", "a.jpg", "--fit", "crop", "--focus", "-0.1,0"},
             {"make", "load", "a.jpg", "--fit", "crop", "--focus", "a,b"},
             {"make", "load", "a.jpg", "--fit", "crop", "--focus", "0.5,0.5,"},
             {"preview", "load", ".", "--focus", "0.5,0.5"}}) {
        // Among these, --size is taken only by preview screen. 8192x4321 is refused although
        // neither side exceeds 8192. --focus needs --fit crop and two comma-separated numbers from
        // 0 to 1, with no trailing comma. restore refuses a second extra argument and --list after
        // one. unwrap refuses --no-backup.
        EXPECT_EQ(Qvn(args).status, kExitUsage) << (args.empty() ? "(none)" : args[0]);
    }
    // --help on its own is no usage error.
    EXPECT_EQ(Qvn({"--help"}).status, kExitOk);
    // --version prints a line starting "qvn ".
    EXPECT_NE(Qvn({"--version"}).out.find("qvn "), std::string::npos);
}

}  // namespace
}  // namespace quorvane
