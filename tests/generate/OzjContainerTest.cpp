#include "generate/OzjContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace quorvane {
namespace {

using testing::FakeJpeg;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

TEST(OzjContainer, ConversionWrapsTheWholeJpegAndDeletesIt) {
    TempFolder folder;
    const Bytes jpeg = FakeJpeg(500);
    WriteBytes(folder / "tile.Jpg", jpeg);

    ConvertJpegToOzj(folder / "tile.Jpg", folder / "tile.ozj");

    const Bytes container = ReadBytes(folder / "tile.ozj");
    ASSERT_EQ(container.size(), 548u);
    EXPECT_TRUE(std::equal(container.begin(), container.begin() + 24, container.begin() + 24));
    EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.end(), container.begin() + 24));
    EXPECT_TRUE(std::all_of(container.end() - 24, container.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"tile.ozj"});
}

TEST(OzjContainer, ReplacesALongerContainerCompletely) {
    TempFolder folder;
    WriteBytes(folder / "tile.ozj", Bytes(10'000, 0xAB));
    WriteBytes(folder / "tile.Jpg", FakeJpeg(300));

    ConvertJpegToOzj(folder / "tile.Jpg", folder / "tile.ozj");

    EXPECT_EQ(ReadBytes(folder / "tile.ozj").size(), 348u);
}

TEST(OzjContainer, MissingSourceWritesNothing) {
    TempFolder folder;
    EXPECT_THROW(ConvertJpegToOzj(folder / "absent.Jpg", folder / "tile.ozj"), FileError);
    EXPECT_TRUE(folder.FileNames().empty());
}

TEST(OzjContainer, UnwritableDestinationKeepsTheSourceAndLeavesNoTrace) {
    TempFolder folder;
    WriteBytes(folder / "tile.Jpg", FakeJpeg(300));
    std::filesystem::create_directory(folder / "blocked.ozj");  // a folder cannot be replaced by a file

    try {
        ConvertJpegToOzj(folder / "tile.Jpg", folder / "blocked.ozj");
        FAIL() << "conversion onto a folder succeeded";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("blocked.ozj"), std::string::npos) << error.what();
    }
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"blocked.ozj", "tile.Jpg"}));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "blocked.ozj"));
}

#ifndef _WIN32
// A file-size limit makes the write fail part-way, as a full disk would.
TEST(OzjContainer, FailedWriteLeavesTheOldContainerIntact) {
    TempFolder folder;
    const Bytes old = FakeJpeg(1000);
    WriteBytes(folder / "tile.ozj", old);
    WriteBytes(folder / "tile.Jpg", FakeJpeg(200'000));

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(ConvertJpegToOzj(folder / "tile.Jpg", folder / "tile.ozj"), FileError);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_EQ(ReadBytes(folder / "tile.ozj"), old);
    EXPECT_EQ(ReadBytes(folder / "tile.Jpg").size(), 200'000u);
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"tile.Jpg", "tile.ozj"}));
}
#endif

TEST(OzjContainer, UnwrapReturnsTheEmbeddedJpeg) {
    const Bytes jpeg = FakeJpeg(777);
    const Bytes container = WrapJpegInOzj(jpeg);
    const auto inner = JpegInOzj(container);
    EXPECT_EQ(Bytes(inner.begin(), inner.end()), jpeg);
}

// Containers of other tools: the JPEG at offset 0, with or without the
// trailing zero bytes.
TEST(OzjContainer, TolerantReadFindsTheJpegInEitherLayout) {
    const Bytes jpeg = FakeJpeg(300);
    Bytes bareWithTail = jpeg;
    bareWithTail.resize(jpeg.size() + 24, 0);
    Bytes bareWithOtherTail = bareWithTail;  // not zeros: kept as part of the JPEG
    bareWithOtherTail.back() = 1;
    const struct {
        const char* name;
        Bytes container;
        OzjLayout layout;
        std::size_t jpegSize;
    } cases[] = {
        {"headed", WrapJpegInOzj(jpeg), OzjLayout::Headed, 300},
        {"bare", jpeg, OzjLayout::Bare, 300},
        {"bare with zero tail", bareWithTail, OzjLayout::Bare, 300},
        {"bare with other tail", bareWithOtherTail, OzjLayout::Bare, 324},
    };
    for (const auto& c : cases) {
        const OzjContents contents = ReadOzjTolerantly(c.container);
        EXPECT_EQ(contents.layout, c.layout) << c.name;
        ASSERT_EQ(contents.jpeg.size(), c.jpegSize) << c.name;
        EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.end(), contents.jpeg.begin())) << c.name;
    }
}

TEST(OzjContainer, TolerantReadStillRefusesWhatHoldsNoJpeg) {
    Bytes nowhere = WrapJpegInOzj(FakeJpeg(100));
    nowhere[0] = 0x00;
    nowhere[24] = 0x00;
    for (const Bytes& bytes : {nowhere, Bytes(10, 0xFF), Bytes{}})
        EXPECT_THROW(ReadOzjTolerantly(bytes), std::invalid_argument) << bytes.size() << " bytes";
}

TEST(OzjContainer, RefusesWhatIsNoContainerOrNoJpeg) {
    Bytes noJpegAtOffset24 = WrapJpegInOzj(FakeJpeg(100));
    noJpegAtOffset24[24] = 0x00;
    const Bytes tooShort(47, 0xFF);
    const Bytes emptyInside = [] {
        Bytes bytes(48, 0);
        bytes[0] = 0xFF, bytes[1] = 0xD8, bytes[2] = 0xFF;
        return bytes;
    }();
    for (const Bytes& container : {noJpegAtOffset24, tooShort, emptyInside})
        EXPECT_THROW(JpegInOzj(container), std::invalid_argument) << container.size() << " bytes";

    EXPECT_THROW(WrapJpegInOzj(Bytes(100, 0x20)), std::invalid_argument);
    EXPECT_THROW(WrapJpegInOzj(FakeJpeg(24)), std::invalid_argument);
}

}  // namespace
}  // namespace quorvane
