// TGA files as other programs write them: every orientation, raw and
// run-length encoded, 16 to 32 bits, colour-mapped and grey, decode to the
// same picture; and the texture form is what it says.
#include "imaging/TgaFormat.h"

#include <gtest/gtest.h>

#include <cstring>

#include "imaging/PictureLoader.h"

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 5 x 3 picture with an alpha ramp: every pixel different.
BgraPicture Sample() {
    BgraPicture picture{5, 3, Bytes(5 * 3 * 4)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            std::uint8_t* p = picture.row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(40 * x), p[1] = static_cast<std::uint8_t>(80 * y),
            p[2] = static_cast<std::uint8_t>(200 - 10 * x), p[3] = static_cast<std::uint8_t>(x * 60 + y);
        }
    return picture;
}

struct Layout {
    const char* name;
    int type;          // 2 true colour, 10 the same run-length encoded, 1/9 colour-mapped, 3 grey
    int bits;          // per pixel
    bool topDown, rightToLeft;
    int idLength;
};

// `picture` written in `layout`: a writer of our own, independent of the reader.
Bytes WriteTga(const BgraPicture& picture, const Layout& layout) {
    const bool mapped = (layout.type & ~8) == 1, grey = (layout.type & ~8) == 3;
    Bytes file(18, 0);
    file[0] = static_cast<std::uint8_t>(layout.idLength);
    file[2] = static_cast<std::uint8_t>(layout.type);
    file[12] = static_cast<std::uint8_t>(picture.width), file[14] = static_cast<std::uint8_t>(picture.height);
    file[16] = static_cast<std::uint8_t>(layout.bits);
    file[17] = static_cast<std::uint8_t>((layout.bits == 32 ? 8 : 0) | (layout.topDown ? 0x20 : 0) |
                                         (layout.rightToLeft ? 0x10 : 0));
    for (int i = 0; i < layout.idLength; ++i) file.push_back('i');
    std::vector<Bytes> map;
    auto valueOf = [&](const std::uint8_t* p) -> Bytes {
        if (grey) return {p[1]};
        if (mapped) {
            const Bytes colour = {p[0], p[1], p[2], p[3]};
            for (std::size_t i = 0; i < map.size(); ++i)
                if (map[i] == colour) return {static_cast<std::uint8_t>(i)};
            map.push_back(colour);
            return {static_cast<std::uint8_t>(map.size() - 1)};
        }
        if (layout.bits == 24) return {p[0], p[1], p[2]};
        if (layout.bits == 16) {
            const int packed = (p[0] >> 3) | (p[1] >> 3) << 5 | (p[2] >> 3) << 10 | 0x8000;
            return {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8)};
        }
        return {p[0], p[1], p[2], p[3]};
    };
    Bytes values;
    for (int row = 0; row < picture.height; ++row) {
        const int y = layout.topDown ? row : picture.height - 1 - row;
        for (int column = 0; column < picture.width; ++column) {
            const int x = layout.rightToLeft ? picture.width - 1 - column : column;
            const Bytes value = valueOf(picture.row(y) + 4 * x);
            if (layout.type >= 9) values.push_back(0);  // a raw packet of one pixel
            values.insert(values.end(), value.begin(), value.end());
        }
    }
    if (mapped) {
        file[1] = 1, file[7] = 32;
        file[5] = static_cast<std::uint8_t>(map.size());
        for (const Bytes& colour : map) file.insert(file.end(), colour.begin(), colour.end());
    }
    file.insert(file.end(), values.begin(), values.end());
    return file;
}

// What `layout` keeps of the sample: grey keeps green, 16 bits five bits a
// channel, and only 32-bit pixels their alpha.
BgraPicture Kept(const BgraPicture& picture, const Layout& layout) {
    BgraPicture kept = picture;
    for (std::size_t i = 0; i < kept.bgra.size(); i += 4) {
        std::uint8_t* p = &kept.bgra[i];
        if ((layout.type & ~8) == 3) p[0] = p[2] = p[1];
        if (layout.bits == 16)
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] >> 3) << 3 | (p[c] >> 3) >> 2);
        if (layout.bits != 32 && (layout.type & ~8) != 1) p[3] = 255;
    }
    return kept;
}

TEST(TgaFormat, EveryLayoutDecodesToThePicture) {
    const BgraPicture sample = Sample();
    const Layout layouts[] = {
        {"bottom-up 32", 2, 32, false, false, 0},   {"top-down 32", 2, 32, true, false, 0},
        {"right to left", 2, 32, false, true, 0},   {"both flipped", 2, 32, true, true, 0},
        {"24 bits with an ID", 2, 24, false, false, 7}, {"16 bits", 2, 16, true, false, 0},
        {"run-length 32", 10, 32, false, false, 0}, {"run-length 24 top-down", 10, 24, true, false, 0},
        {"colour-mapped", 1, 8, false, false, 0},   {"colour-mapped run-length", 9, 8, true, false, 0},
        {"grey", 3, 8, false, false, 0},
    };
    for (const Layout& layout : layouts) {
        const Bytes file = WriteTga(sample, layout);
        ASSERT_TRUE(LooksLikeTga(file)) << layout.name;
        const BgraPicture decoded = DecodeTga(file);
        const BgraPicture expected = Kept(sample, layout);
        ASSERT_EQ(decoded.width, 5) << layout.name;
        ASSERT_EQ(decoded.height, 3) << layout.name;
        EXPECT_EQ(decoded.bgra, expected.bgra) << layout.name;
    }
}

TEST(TgaFormat, RunsRepeatAPixelAndACutFileIsRefused) {
    // One run packet of 15 pixels: the whole picture one colour.
    Bytes file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 32, 8, 0x8E, 1, 2, 3, 4};
    const BgraPicture decoded = DecodeTga(file);
    for (std::size_t i = 0; i < decoded.bgra.size(); i += 4)
        EXPECT_EQ(std::memcmp(&decoded.bgra[i], "\x01\x02\x03\x04", 4), 0) << i;
    file.resize(file.size() - 1);
    EXPECT_THROW(DecodeTga(file), PictureError);
    Bytes raw = WriteTga(Sample(), {"", 2, 32, false, false, 0});
    raw.resize(raw.size() - 4);
    EXPECT_THROW(DecodeTga(raw), PictureError);
}

// The form a game client reads: fixed fields, no ID, bottom-up, the footer.
TEST(TgaFormat, TheTextureFormIsUncompressed32BitBottomUpWithAFooter) {
    const BgraPicture sample = Sample();
    const Bytes file = WriteTextureTga(sample);
    ASSERT_EQ(file.size(), 18u + 5 * 3 * 4 + 26);
    EXPECT_EQ(file[0], 0);   // no ID field
    EXPECT_EQ(file[1], 0);   // no colour map
    EXPECT_EQ(file[2], 2);   // uncompressed true colour
    EXPECT_EQ(file[16], 32);
    EXPECT_EQ(file[17], 8);  // 8 alpha bits, bottom-up
    EXPECT_TRUE(HasTgaFooter(file));
    EXPECT_EQ(std::memcmp(file.data() + 18, sample.row(2), 20), 0);  // the bottom row first
    EXPECT_EQ(DecodeTga(file).bgra, sample.bgra);
    // A picture whose fourth bytes are its alpha though no alpha bits are declared.
    Bytes undeclared = file;
    undeclared[17] = 0;
    EXPECT_EQ(DecodeTga(undeclared, true).bgra, sample.bgra);
    EXPECT_EQ(DecodeTga(undeclared).bgra[3], 255);
    // Read as a picture like any other, composited onto black.
    const DibBitmap opaque = DecodePicture(file);
    EXPECT_EQ(opaque.PixelAt(4, 0).blue, (160 * 240 + 127) / 255);
}

}  // namespace
}  // namespace quorvane
