/*
 * Checks cImage's bitmap handling: row strides padded to four bytes, Create at 24, 8 and 4 bits
 * and the depths and sizes it refuses, copying a 16-bit picture into 24 bits, and moving pixels by
 * rotation, mirroring and greyscale. Each test builds its own images, and a failed call is
 * expected to leave the image without a device context.
 */
#include "imaging/cImage.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/NumberedError.h"

namespace quorvane {
namespace {

TEST(cImage, StrideFollowsTheBitmapFormat) {
    struct Case {
        int width, bits, stride;
    };
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and round up
    // to 16, 33 at 1 bit take 5 bytes and round up to 8, and 9 at 4 bits take 5 bytes and round up
    // to 8.
    const Case cases[] = {{1, 24, 4}, {4, 24, 12}, {5, 24, 16}, {33, 1, 8}, {9, 4, 8}, {5, 8, 8}, {4, 8, 4}};
    for (const Case& c : cases) EXPECT_EQ(DibStride(c.width, c.bits), c.stride) << c.width << "@" << c.bits;
    // Three bytes times 0x7FFFFFFF pixels cannot fit an int, so the stride must throw rather than
    // wrap.
    EXPECT_THROW(DibStride(0x7FFFFFFF, 24), NumberedError);
}

TEST(cImage, CreateMakesBottomUpBgrOrAGreyRamp) {
    cImage image;
    ASSERT_TRUE(image.Create(3, 2, 24));
    EXPECT_EQ(image.BytesPerScanLine(), 12);
    // Row 1 is the bottom of a two-row picture, and bottom-up storage puts it first in memory.
    image.hDC()->bitmap()->SetPixel(0, 1, {10, 20, 30});  // bottom-left
    EXPECT_EQ(image.DIBitsPtr()[0], 30);                  // blue first
    EXPECT_EQ(image.DIBitsPtr()[2], 10);

    ASSERT_TRUE(image.Create(10, 10, 8));
    // The 8-bit table is a ramp where entry i is grey i; the 4-bit one steps by 17, so entry 15 is
    // 255.
    EXPECT_EQ(image.ColourTable()[128], (RgbQuad{128, 128, 128, 0}));
    ASSERT_TRUE(image.Create(10, 10, 4));
    EXPECT_EQ(image.ColourTable()[1], (RgbQuad{17, 17, 17, 0}));

    // A refused Create drops the device context; a 32-bit request leaves the previous 4-bit
    // header, and a zero width leaves the width at 0.
    EXPECT_FALSE(image.Create(10, 10, 32));
    EXPECT_EQ(image.hDC(), nullptr);
    EXPECT_EQ(image.BitCount(), 4);  // an unsupported depth keeps the old header
    EXPECT_FALSE(image.Create(0, 10, 24));
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.hDC(), nullptr);
}

TEST(cImage, CopyStdPictureWidensSixteenAndRefusesThirtyTwo) {
    DibBitmap sixteen(4, 3, 16);
    // Sixteen bits keep five bits a channel: red 248 (31) widens to 255, blue 8 (1) stays 8.
    sixteen.SetPixel(1, 1, {248, 0, 8});
    cImage image;
    std::int16_t bits = 0;
    ASSERT_TRUE(image.CopyStdPicture(sixteen, bits));
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(image.hDC()->bitmap()->PixelAt(1, 1), (Rgb{255, 0, 8}));

    DibBitmap thirtyTwo(4, 3, 32);
    cImage fresh;
    bits = 0;
    EXPECT_FALSE(fresh.CopyStdPicture(thirtyTwo, bits));
    EXPECT_EQ(fresh.Width(), 0);
    EXPECT_EQ(fresh.hDC(), nullptr);
}

// Red holds y*3+x, so the top row reads 0, 1, 2 and the bottom row reads 3, 4, 5.
TEST(cImage, RotateAndMirrorMoveEveryPixel) {
    cImage image;
    ASSERT_TRUE(image.Create(3, 2, 24));
    DibBitmap& pixels = *image.hDC()->bitmap();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) pixels.SetPixel(x, y, {static_cast<std::uint8_t>(y * 3 + x), 0, 0});
    auto at = [](const cImage& i, int x, int y) { return i.hDC()->bitmap()->PixelAt(x, y).red; };

    const auto left = image.Rotate(90);  // counter-clockwise: top-right comes to top-left
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Width(), 2);
    EXPECT_EQ(at(*left, 0, 0), 2);
    // The bottom-left 3 lands at the bottom-right of the turned 2x3 result.
    EXPECT_EQ(at(*left, 1, 2), 3);
    const auto right = image.Rotate(-90);
    ASSERT_TRUE(right);
    EXPECT_EQ(at(*right, 0, 0), 3);  // bottom-left comes to top-left
    EXPECT_EQ(at(*image.Rotate(180), 0, 0), 5);
    // A turn other than a right angle gives no image.
    EXPECT_EQ(image.Rotate(45), nullptr);
    // Mirror(false) flips left to right, bringing 2 to the top-left; Mirror(true) flips top to
    // bottom, bringing 3 there.
    EXPECT_EQ(at(*image.Mirror(false), 0, 0), 2);
    EXPECT_EQ(at(*image.Mirror(true), 0, 0), 3);
    EXPECT_EQ(at(*image.Greyscale(), 2, 1), 2);  // (5, 0, 0) is nearest to grey (2, 2, 2)
}

}  // namespace
}  // namespace quorvane
