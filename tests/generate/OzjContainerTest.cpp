/*
 * Tests the .ozj container as the code builds it: a copy of the JPEG's first 24 bytes, then the
 * JPEG, then 24 zero bytes. ConvertJpegToOzj is checked on disk in a TempFolder. It must replace
 * the destination whole and remove the source once wrapped. When reading or writing fails, it must
 * leave source, destination and folder listing as they were. WrapJpegInOzj builds containers in
 * memory, JpegInOzj reads only the headed layout strictly, and ReadOzjTolerantly accepts headed
 * and bare layouts with any trailer. Disk failures surface as FileError and bad bytes as
 * std::invalid_argument.
 */
#include "generate/OzjContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "platform/FileSystem.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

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
    // 24 bytes of head, the 500-byte JPEG and 24 bytes of trailer: 24 + 500 + 24 = 548.
    ASSERT_EQ(container.size(), 548u);
    // The head must equal the 24 bytes after it, that is the JPEG's own start, so the container
    // begins the way the JPEG does.
    EXPECT_TRUE(std::equal(container.begin(), container.begin() + 24, container.begin() + 24));
    EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.end(), container.begin() + 24));
    EXPECT_TRUE(std::all_of(container.end() - 24, container.end(), [](std::uint8_t b) { return b == 0; }));
    // Only the container remains, so a successful conversion removes the source JPEG.
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"tile.ozj"});
}

TEST(OzjContainer, ReplacesALongerContainerCompletely) {
    TempFolder folder;
    // An older container of 10 000 bytes must leave nothing past the new 348 bytes (24 + 300 +
    // 24).
    WriteBytes(folder / "tile.ozj", Bytes(10'000, 0xAB));
    WriteBytes(folder / "tile.Jpg", FakeJpeg(300));

    ConvertJpegToOzj(folder / "tile.Jpg", folder / "tile.ozj");

    EXPECT_EQ(ReadBytes(folder / "tile.ozj").size(), 348u);
}

TEST(OzjContainer, MissingSourceWritesNothing) {
    TempFolder folder;
    // No file may be created when the source cannot be read, so the folder stays empty.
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
        // The error must name the destination, so the message points at the path that could not be
        // written.
        EXPECT_NE(std::string(error.what()).find("blocked.ozj"), std::string::npos) << error.what();
    }
    // No name beyond the source and the blocking folder may appear, so nothing half-written is
    // left behind; the expected names are in ascending byte order.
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

    {
        // A 64 KiB limit stops the 200 048-byte container part-way; the braces confine the limit
        // to the conversion call, so the reads below run without it.
        const testing::FileSizeLimit full(64 * 1024);
        EXPECT_THROW(ConvertJpegToOzj(folder / "tile.Jpg", folder / "tile.ozj"), FileError);
    }

    // The old container must survive byte for byte, the source must keep all 200 000 bytes, and no
    // third name may appear.
    EXPECT_EQ(ReadBytes(folder / "tile.ozj"), old);
    EXPECT_EQ(ReadBytes(folder / "tile.Jpg").size(), 200'000u);
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"tile.Jpg", "tile.ozj"}));
}
#endif

TEST(OzjContainer, UnwrapReturnsTheEmbeddedJpeg) {
    const Bytes jpeg = FakeJpeg(777);
    const Bytes container = WrapJpegInOzj(jpeg);
    // The strict read returns a range over the container, copied into Bytes here so it can be
    // compared with the input.
    const auto inner = JpegInOzj(container);
    EXPECT_EQ(Bytes(inner.begin(), inner.end()), jpeg);
}

// Containers of either layout, whatever follows the JPEG: ours (24 zero
// bytes), a client's own files (nothing), other tools' (other bytes).
TEST(OzjContainer, TolerantReadFindsTheJpegInEitherLayoutAndEndsItAtItsEndMarker) {
    const Bytes jpeg = FakeJpeg(300);
    // bare puts the JPEG first and appends the trailer; headed prefixes a copy of the JPEG's first
    // 24 bytes to that.
    auto bare = [&](const Bytes& trailer) {
        Bytes container = jpeg;
        container.insert(container.end(), trailer.begin(), trailer.end());
        return container;
    };
    auto headed = [&](const Bytes& trailer) {
        Bytes container = bare(trailer);
        container.insert(container.begin(), jpeg.begin(), jpeg.begin() + 24);
        return container;
    };
    // `other` holds an FF D9 end marker of its own, so a read that took the file's last end marker
    // would swallow the trailer; the JPEG must stop at its own.
    const Bytes zeros(24, 0), other = {1, 2, 0xFF, 0xD9, 3};
    const struct {
        const char* name;
        Bytes container;
        OzjLayout layout;
    } cases[] = {
        {"ours", WrapJpegInOzj(jpeg), OzjLayout::Headed},
        {"headed without a trailer, as a client ships them", headed({}), OzjLayout::Headed},
        {"headed with other bytes after the JPEG", headed(other), OzjLayout::Headed},
        {"bare", bare({}), OzjLayout::Bare},
        {"bare with zero tail", bare(zeros), OzjLayout::Bare},
        {"bare with other tail", bare(other), OzjLayout::Bare},
    };
    for (const auto& c : cases) {
        const OzjContents contents = ReadOzjTolerantly(c.container);
        EXPECT_EQ(contents.layout, c.layout) << c.name;
        EXPECT_TRUE(contents.complete) << c.name;
        EXPECT_EQ(Bytes(contents.jpeg.begin(), contents.jpeg.end()), jpeg) << c.name;
        // Only headed containers are also given to the strict reader, which expects the JPEG at
        // offset 24.
        if (c.layout == OzjLayout::Headed) {
            const auto strict = JpegInOzj(c.container);
            EXPECT_EQ(Bytes(strict.begin(), strict.end()), jpeg) << c.name;
        }
    }
}

// A JPEG without its end marker is read up to the file's end (less our zero
// trailer) and marked incomplete; the strict reading refuses it.
TEST(OzjContainer, AJpegCutShortIsMarkedIncomplete) {
    const Bytes jpeg = FakeJpeg(300);
    Bytes ours = WrapJpegInOzj(jpeg);
    // Removing the ten bytes just before the 24-byte trailer leaves 290 JPEG bytes and no end
    // marker; the zero trailer is not counted.
    ours.erase(ours.end() - 24 - 10, ours.end() - 24);  // ten bytes of the JPEG's end lost
    Bytes client(jpeg.begin(), jpeg.begin() + 24);
    // A client's layout with the JPEG's last two bytes dropped: 24 head bytes plus 298 with no
    // trailer, so all 298 are read.
    client.insert(client.end(), jpeg.begin(), jpeg.end() - 2);
    for (const auto& [name, container, size] :
         {std::tuple{"ours", ours, std::size_t{290}}, std::tuple{"client's", client, std::size_t{298}}}) {
        const OzjContents contents = ReadOzjTolerantly(container);
        EXPECT_FALSE(contents.complete) << name;
        EXPECT_EQ(contents.jpeg.size(), size) << name;
        EXPECT_THROW(JpegInOzj(container), std::invalid_argument) << name;
    }
}

TEST(OzjContainer, TolerantReadStillRefusesWhatHoldsNoJpeg) {
    Bytes nowhere = WrapJpegInOzj(FakeJpeg(100));
    // Zeroing bytes 0 and 24 removes a JPEG start from both places a layout can put one.
    nowhere[0] = 0x00;
    nowhere[24] = 0x00;
    for (const Bytes& bytes : {nowhere, Bytes(10, 0xFF), Bytes{}})
        EXPECT_THROW(ReadOzjTolerantly(bytes), std::invalid_argument) << bytes.size() << " bytes";
}

TEST(OzjContainer, RefusesWhatIsNoContainerOrNoJpeg) {
    Bytes noJpegAtOffset24 = WrapJpegInOzj(FakeJpeg(100));
    noJpegAtOffset24[24] = 0x00;
    // 47 bytes are one short of the 48 that a head and trailer take alone.
    const Bytes tooShort(47, 0xFF);
    // 48 bytes that begin like a JPEG but hold nothing between head and trailer.
    const Bytes emptyInside = [] {
        Bytes bytes(48, 0);
        bytes[0] = 0xFF, bytes[1] = 0xD8, bytes[2] = 0xFF;
        return bytes;
    }();
    for (const Bytes& container : {noJpegAtOffset24, tooShort, emptyInside})
        EXPECT_THROW(JpegInOzj(container), std::invalid_argument) << container.size() << " bytes";

    // Bytes that are not a JPEG cannot be wrapped, and neither can a JPEG of only 24 bytes.
    EXPECT_THROW(WrapJpegInOzj(Bytes(100, 0x20)), std::invalid_argument);
    EXPECT_THROW(WrapJpegInOzj(FakeJpeg(24)), std::invalid_argument);
}

}  // namespace
}  // namespace quorvane
