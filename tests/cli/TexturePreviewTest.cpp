// qvn preview FILE: a container as the game client shows it, misreadings and all.
#include "cli/Qvn.h"

#include <gtest/gtest.h>

#include <cstring>

#include "generate/OzjContainer.h"
#include "generate/TextureContainer.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "imaging/TgaFormat.h"
#include "jpeg/cJpeg.h"
#include "platform/FileSystem.h"
#include "support/QvnRun.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::Qvn;
using testing::QvnRun;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Builds a 7-wide picture where blue rises by row (y*60), green by column (x*30) and red stays 10.
// Alpha is 0 on row 0 and 255−y below it, so every row differs and an upside-down result shows.
// Row 2, for example, has blue 120 and alpha 253.
BgraPicture Stripes(int width, int height) {
    BgraPicture picture{width, height, Bytes(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(y * 60), p[1] = static_cast<std::uint8_t>(x * 30), p[2] = 10;
            p[3] = static_cast<std::uint8_t>(y == 0 ? 0 : 255 - y);
        }
    return picture;
}

TEST(QvnTexturePreview, AContainerIsShownAsTheClientShowsIt) {
    TempFolder folder;
    const BgraPicture picture = Stripes(7, 4);
    BgraPicture flipped = picture;
    // Row y of flipped takes row 3−y of picture, 7 pixels × 4 bytes = 28 bytes. This is what the
    // client shows for a top-down TGA.
    for (int y = 0; y < 4; ++y) std::memcpy(flipped.row(y), picture.row(3 - y), 7 * 4);
    // A top-down TGA, which the client takes bottom-up: it shows upside down.
    Bytes topDown = WriteTextureTga(picture);
    // Bit 0x20 of TGA header byte 17 marks rows stored top-down.
    topDown[17] |= 0x20;
    // Pixels start at byte 18, after the 18-byte header. The rows are rewritten in top-down order
    // so the bytes agree with the flag.
    for (int y = 0; y < 4; ++y) std::memcpy(topDown.data() + 18 + 28 * y, picture.row(y), 28);
    Bytes rgb = WriteTextureTga(picture);
    // Byte 16 is bits per pixel. Declaring 24 over 32-bit data makes the client show nothing, so
    // preview must refuse it.
    rgb[16] = 24;
    WriteBytes(folder / "good.ozt", WrapInTextureContainer(WriteTextureTga(picture)));
    WriteBytes(folder / "flipped.ozt", WrapInTextureContainer(topDown));
    WriteBytes(folder / "rgb.ozt", WrapInTextureContainer(rgb));
    const DibBitmap ramp = testing::RampPicture(12, 9, 70);
    const BmpFile bmp = WriteBmp24(ramp);
    WriteBytes(folder / "ramp.ozb", WrapInTextureContainer(bmp));
    WriteBytes(folder / "ramp.ozj", WrapJpegInOzj(EncodeJpeg(ramp, 90)));

    // An empty `shown` means the preview must fail and print `says`.
    const struct {
        const char* file;
        std::optional<BgraPicture> shown;  // nothing: refused with `says`
        const char* says;
    } rows[] = {
        {"good.ozt", picture, ""},
        {"flipped.ozt", flipped, ""},
        {"rgb.ozt", std::nullopt, "the client shows nothing of it: its pixels are 24-bit"},
    };
    for (const auto& row : rows) {
        const fs::path png = folder / (std::string(row.file) + ".png");
        const QvnRun preview = Qvn({"preview", PathText(folder / row.file), "-o", PathText(png), "--background", "none"});
        // A refusal needs the failure exit, the reason on stderr, and no PNG left behind.
        if (!row.shown) {
            EXPECT_EQ(preview.status, kExitFailed) << row.file;
            EXPECT_NE(preview.err.find(row.says), std::string::npos) << preview.err;
            EXPECT_FALSE(fs::exists(png));
            continue;
        }
        ASSERT_EQ(preview.status, kExitOk) << row.file << ": " << preview.err;
        // With --background none alpha survives, so the clear row 0 must match exactly.
        EXPECT_EQ(DecodePictureWithAlpha(ReadBytes(png)).bgra, row.shown->bgra) << row.file;
    }
    for (const char* file : {"ramp.ozb", "ramp.ozj"}) {
        const fs::path bmpOut = folder / (std::string(file) + ".bmp");
        const QvnRun preview = Qvn({"preview", PathText(folder / file), "-o", PathText(bmpOut)});
        ASSERT_EQ(preview.status, kExitOk) << file << ": " << preview.err;
        const DibBitmap shown = LoadPicture(bmpOut);
        // The .ozj expectation re-encodes the ramp at quality 90 and decodes it, because JPEG is
        // lossy.
        const DibBitmap expected = std::string(file) == "ramp.ozb" ? ramp : DecodePicture(EncodeJpeg(ramp, 90));
        ASSERT_EQ(shown.width(), 12);
        // Each row is compared over 12 × 3 = 36 bytes of 24-bit pixels.
        for (int y = 0; y < 9; ++y)
            EXPECT_EQ(std::memcmp(shown.row(y), expected.row(y), 36), 0) << file << " row " << y;
    }
}

}  // namespace
}  // namespace quorvane
