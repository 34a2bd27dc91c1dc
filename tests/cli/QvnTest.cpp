#include "cli/Qvn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "generate/InterfaceKinds.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

namespace quorvane {
namespace {

using testing::FakeJpeg;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

struct Result {
    int status;
    std::string out, err;
};

Result Qvn(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = RunQvn(args, out, err);
    return {status, out.str(), err.str()};
}

std::string Text(const std::filesystem::path& path) { return PathText(path); }

// The first line of `text` that contains `part`, or an empty string.
std::string LineWith(const std::string& text, std::string_view part) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos) return line;
    return {};
}

TEST(Qvn, KindsListsEveryContainer) {
    const Result result = Qvn({"kinds"});
    EXPECT_EQ(result.status, kExitOk);
    for (const InterfaceKind& kind : InterfaceKinds())
        for (const Tile& tile : kind.tiles)
            EXPECT_NE(result.out.find(tile.ContainerName()), std::string::npos) << tile.ContainerName();
    EXPECT_NE(result.out.find("LSBg01(copia).jpg"), std::string::npos);
}

TEST(Qvn, WrapKeepsTheJpegAndUnwrapGivesItBack) {
    TempFolder folder;
    const auto jpeg = FakeJpeg(1234);
    WriteBytes(folder / "pic.jpg", jpeg);
    std::filesystem::create_directory(folder / "out");

    Result wrapped = Qvn({"wrap", Text(folder / "pic.jpg"), "-o", Text(folder / "out")});
    ASSERT_EQ(wrapped.status, kExitOk) << wrapped.err;
    EXPECT_EQ(ReadBytes(folder / "pic.jpg"), jpeg);
    EXPECT_EQ(ReadBytes(folder / "out" / "pic.ozj").size(), 1234u + 48u);

    Result unwrapped = Qvn({"unwrap", Text(folder / "out" / "pic.ozj")});
    ASSERT_EQ(unwrapped.status, kExitOk) << unwrapped.err;
    EXPECT_EQ(ReadBytes(folder / "out" / "pic.jpg"), jpeg);
}

// Containers of other tools hold the JPEG at offset 0; unwrap takes them too
// and says which layout it found.
TEST(Qvn, UnwrapTakesBareContainersAndSaysSo) {
    TempFolder folder;
    const auto jpeg = FakeJpeg(500);
    WriteBytes(folder / "bare.ozj", jpeg);
    std::filesystem::create_directory(folder / "in");
    WriteBytes(folder / "in" / "headed.jpg", jpeg);
    ASSERT_EQ(Qvn({"wrap", Text(folder / "in" / "headed.jpg")}).status, kExitOk);

    const Result result = Qvn({"unwrap", Text(folder / "bare.ozj"), Text(folder / "in" / "headed.ozj")});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(ReadBytes(folder / "bare.jpg"), jpeg);
    EXPECT_EQ(ReadBytes(folder / "in" / "headed.jpg"), jpeg);
    EXPECT_NE(LineWith(result.out, "bare.jpg").find("offset 0,"), std::string::npos) << result.out;
    EXPECT_NE(LineWith(result.out, "headed.jpg").find("offset 24,"), std::string::npos) << result.out;
}

TEST(Qvn, BadInputIsNamedAndTheRestIsStillDone) {
    TempFolder folder;
    const Result missing = Qvn({"wrap", Text(folder / "good.jpg")});
    EXPECT_EQ(missing.status, kExitFailed);
    EXPECT_NE(missing.err.find("good.jpg"), std::string::npos) << missing.err;

    WriteBytes(folder / "good.jpg", FakeJpeg(100));
    ASSERT_EQ(Qvn({"wrap", Text(folder / "good.jpg")}).status, kExitOk);
    WriteBytes(folder / "short.ozj", std::vector<std::uint8_t>(40, 0xFF));

    const Result result = Qvn({"unwrap", Text(folder / "short.ozj"), Text(folder / "good.ozj")});
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_NE(result.err.find("short.ozj"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "short.jpg"));
    EXPECT_EQ(ReadBytes(folder / "good.jpg"), FakeJpeg(100));
}

TEST(Qvn, RefusesToReplaceItsOwnInput) {
    TempFolder folder;
    const auto container = std::vector<std::uint8_t>(48 + 100, 0);
    WriteBytes(folder / "odd.jpg", container);
    const Result result = Qvn({"unwrap", Text(folder / "odd.jpg")});
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_EQ(ReadBytes(folder / "odd.jpg"), container);
}

TEST(Qvn, MakePreviewAndInfo) {
    TempFolder folder;
    DibBitmap picture(120, 90, 24);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) picture.SetPixel(x, y, {static_cast<std::uint8_t>(2 * x), 80, 160});
    WriteBytes(folder / "pic.bmp", WriteBmp24(picture));

    const Result made = Qvn({"make", "loading1", Text(folder / "pic.bmp"), "-o", Text(folder / "out"), "--fit", "pad"});
    ASSERT_EQ(made.status, kExitOk) << made.err;
    EXPECT_EQ(std::count(made.out.begin(), made.out.end(), '\n'), 6);
    EXPECT_TRUE(FileExists(folder / "out" / "lo_back_im06.ozj"));

    const Result preview = Qvn({"preview", "loading1", Text(folder / "out"), "-o", Text(folder / "whole.bmp")});
    ASSERT_EQ(preview.status, kExitOk) << preview.err;
    const DibBitmap whole = LoadPicture(folder / "whole.bmp");
    EXPECT_EQ(whole.width(), 1280);
    EXPECT_EQ(whole.height(), 735);

    const Result info = Qvn({"info", Text(folder / "whole.bmp"), Text(folder / "pic.bmp")});
    EXPECT_EQ(info.status, kExitOk) << info.err;
    EXPECT_NE(info.out.find("BMP, 1280x735, 24 bits"), std::string::npos) << info.out;

    // A missing tile is named and no preview is written.
    std::filesystem::remove(folder / "out" / "lo_back_im03.ozj");
    const Result incomplete = Qvn({"preview", "loading1", Text(folder / "out"), "-o", Text(folder / "part.jpg")});
    EXPECT_EQ(incomplete.status, kExitFailed);
    EXPECT_NE(incomplete.err.find("lo_back_im03.ozj"), std::string::npos) << incomplete.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "part.jpg"));
}

TEST(Qvn, MakeReportsAPictureItCannotRead) {
    TempFolder folder;
    WriteBytes(folder / "fake.jpg", std::vector<std::uint8_t>{'n', 'o', 'p', 'e'});
    const Result result = Qvn({"make", "all", Text(folder / "fake.jpg"), "-o", Text(folder / "out")});
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_NE(result.err.find("fake.jpg"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));
    const Result missing = Qvn({"info", Text(folder / "missing.png")});
    EXPECT_EQ(missing.status, kExitFailed);
    EXPECT_NE(missing.err.find("missing.png"), std::string::npos);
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
    for (const auto& c : cases) {
        WriteBytes(folder / c.name, c.bytes);
        const Result result = Qvn({"info", Text(folder / c.name)});
        EXPECT_EQ(result.status, kExitFailed) << c.name;
        EXPECT_NE(result.err.find(std::string(c.name) + ": " + c.says), std::string::npos) << result.err;
    }
}

TEST(Qvn, UsageErrorsExitWithTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"wrap"}, {"wrap", "a.jpg", "-o"}, {"unwrap", "--bogus", "a.ozj"}, {"kinds", "x"},
             {"make", "loading3", "a.jpg"}, {"make", "load"}, {"make", "load", "a.jpg", "--fit", "zoom"},
             {"preview", "load"}, {"info"}}) {
        EXPECT_EQ(Qvn(args).status, kExitUsage) << (args.empty() ? "(none)" : args[0]);
    }
    EXPECT_EQ(Qvn({"--help"}).status, kExitOk);
    EXPECT_NE(Qvn({"--version"}).out.find("qvn "), std::string::npos);
}

}  // namespace
}  // namespace quorvane
