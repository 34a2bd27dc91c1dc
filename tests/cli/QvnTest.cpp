#include "cli/Qvn.h"

#include <gtest/gtest.h>

#include <sstream>

#include "generate/InterfaceKinds.h"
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

TEST(Qvn, UsageErrorsExitWithTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"wrap"}, {"wrap", "a.jpg", "-o"}, {"unwrap", "--bogus", "a.ozj"}, {"kinds", "x"}}) {
        EXPECT_EQ(Qvn(args).status, kExitUsage) << (args.empty() ? "(none)" : args[0]);
    }
    EXPECT_EQ(Qvn({"--help"}).status, kExitOk);
    EXPECT_NE(Qvn({"--version"}).out.find("qvn "), std::string::npos);
}

}  // namespace
}  // namespace quorvane
