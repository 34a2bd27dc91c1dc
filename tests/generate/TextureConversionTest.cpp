// The one rule of what a game client takes, asked by wrap and by check: for
// every picture file here, wrap refuses it exactly when check finds a
// problem in the container that holds it as it is. And the conversions that
// wrap and unwrap share: .ozp both ways, the names that lead back, a PNG
// encoded into an .ozj as its container was.
#include "generate/TextureConversion.h"

#include <gtest/gtest.h>

#include <functional>

#include "generate/ClientCheck.h"
#include "generate/OzjContainer.h"
#include "imaging/BmpFormat.h"
#include "imaging/JpegFrame.h"
#include "imaging/PictureLimits.h"
#include "imaging/PictureLoader.h"
#include "imaging/Surface.h"
#include "imaging/TgaFormat.h"
#include "jpeg/cJpeg.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the bytes by value, so each case edits its own copy of the shared picture.
Bytes Changed(Bytes bytes, const std::function<void(Bytes&)>& change) {
    change(bytes);
    return bytes;
}

// The frame header's marker of a JPEG stream replaced, as a file of another
// coding process would carry it.
Bytes WithFrameMarker(Bytes jpeg, std::uint8_t marker) {
    // Starts after the two-byte SOI marker and rewrites the first FF C0 baseline frame header into
    // the given marker; only that one byte changes.
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 1] = marker;
            return jpeg;
        }
    ADD_FAILURE() << "no baseline frame header";
    return jpeg;
}

void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // Writes value little-endian, least significant byte first, as BMP header fields are stored.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The container that holds `picture` as it is, whatever it is: what check
// is asked about when wrap is forced.
Bytes HeldAsItIs(const Bytes& picture, ContainerKind kind) {
    // An .ozj is built the client's way: a copy of up to 24 leading bytes, then the picture, with
    // no trailer. Other kinds go through WrapInTextureContainer.
    if (kind == ContainerKind::Ozj) {
        // min keeps a picture shorter than 24 bytes from being read past its end.
        Bytes container(picture.begin(), picture.begin() + std::min<std::size_t>(24, picture.size()));
        container.insert(container.end(), picture.begin(), picture.end());
        return container;
    }
    return WrapInTextureContainer(picture);
}

TEST(TextureConversion, WrapRefusesExactlyWhatCheckCallsAProblem) {
    BgraPicture texture{5, 3, Bytes(5 * 3 * 4, 200)};
    // Clearing the first pixel's alpha gives the TGA and PNG real transparency.
    texture.bgra[3] = 0;
    const Bytes tga = WriteTextureTga(texture), jpeg = testing::RealJpeg(16);
    const BmpFile bmp24File = WriteBmp24(testing::RampPicture(5, 3, 40));
    const Bytes bmp(bmp24File.begin(), bmp24File.end());
    const Bytes png = EncodePngWithAlpha(texture);
    // JPEG cases swap the frame marker: C1 is extended sequential, C3 lossless, C9 arithmetic. The
    // cut-short PNG loses its last 12 bytes, the size of the closing IEND chunk.
    const struct {
        const char* name;
        ContainerKind kind;
        // TGA edits: 16 is bits per pixel, 17 the descriptor (0x20 top-down, low four bits the
        // alpha bits), 2 the type (10 run-length), 0 the ID length; 38 bytes leave 20 of 60 pixel
        // bytes.
        Bytes picture;
        // BMP edits: 28 is bits per pixel, 30 compression, 18 width, 46 palette colour count, 10
        // pixel data offset, 14 info header size; clearing a TGA's alpha-bit count still loads.
        bool loads;
    } cases[] = {
        {"baseline.jpg", ContainerKind::Ozj, jpeg, true},
        {"extended-sequential.jpg", ContainerKind::Ozj, WithFrameMarker(jpeg, 0xC1), true},
        {"lossless.jpg", ContainerKind::Ozj, WithFrameMarker(jpeg, 0xC3), false},
        {"arithmetic.jpg", ContainerKind::Ozj, WithFrameMarker(jpeg, 0xC9), false},
        {"cut-short.jpg", ContainerKind::Ozj, Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), false},
        {"good.tga", ContainerKind::Ozt, tga, true},
        {"24-bit.tga", ContainerKind::Ozt, Changed(tga, [](Bytes& t) { t[16] = 24; }), false},
        {"top-down.tga", ContainerKind::Ozt, Changed(tga, [](Bytes& t) { t[17] |= 0x20; }), false},
        {"rle.tga", ContainerKind::Ozt, Changed(tga, [](Bytes& t) { t[2] = 10; }), false},
        {"id-field.tga", ContainerKind::Ozt, Changed(tga, [](Bytes& t) { t[0] = 3; }), false},
        {"pixels-cut-short.tga", ContainerKind::Ozt, Changed(tga, [](Bytes& t) { t.resize(18 + 20); }), false},
        {"no-alpha-bits.tga", ContainerKind::Ozt, Changed(tga, [](Bytes& t) { t[17] &= 0xF0; }), true},
        {"good.bmp", ContainerKind::Ozb, bmp, true},
        {"16-bit.bmp", ContainerKind::Ozb, Changed(bmp, [](Bytes& b) { b[28] = 16; }), false},
        {"compressed.bmp", ContainerKind::Ozb, Changed(bmp, [](Bytes& b) { b[30] = 1; }), false},
        {"width-0.bmp", ContainerKind::Ozb, Changed(bmp, [](Bytes& b) { PutLe32(b, 18, 0); }), false},
        {"palette-count.bmp", ContainerKind::Ozb,
         Changed(bmp, [](Bytes& b) { b[28] = 8, PutLe32(b, 46, 0xFFFFFFFF); }), false},
        {"pixel-offset-0.bmp", ContainerKind::Ozb, Changed(bmp, [](Bytes& b) { PutLe32(b, 10, 0); }), false},
        {"header-size-0.bmp", ContainerKind::Ozb, Changed(bmp, [](Bytes& b) { PutLe32(b, 14, 0); }), false},
        {"good.png", ContainerKind::Ozp, png, true},
        {"cut-short.png", ContainerKind::Ozp, Bytes(png.begin(), png.end() - 12), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // wrapped stays true unless WrapPicture throws; Refuse makes a misread picture a refusal
        // rather than a fix or an as-is wrap.
        bool wrapped = true;
        std::string refusal;
        try {
            WrapPicture(c.name, c.picture, c.kind, MisreadPicture::Refuse);
        } catch (const ConversionRefused& refused) {
            wrapped = false;
            refusal = refused.what();
        }
        FileCheck check;
        check.kind = c.kind;
        // The check is given the picture as it stands in a container, so both sides judge the same
        // bytes.
        CheckContainerBytes(check, HeldAsItIs(c.picture, c.kind));
        // Wrap and check must each agree with loads, so they agree with each other case by case.
        EXPECT_EQ(wrapped, c.loads) << refusal;
        EXPECT_EQ(check.Sound(), c.loads) << JoinedReasons(check.problems);
    }
}

TEST(TextureConversion, TheFrameRuleNamesWhatTheClientDoesNotDecode) {
    // The second field is the sample precision and the last the component count; a progressive C2
    // frame with one component loads.
    const struct {
        JpegFrame frame;
        const char* problem;  // nothing: it loads
    } cases[] = {
        {{0xC0, 8, 8, 8, 3}, nullptr},
        {{0xC1, 8, 8, 8, 3}, nullptr},
        {{0xC2, 8, 8, 8, 1}, nullptr},
        {{0xC1, 12, 8, 8, 3}, "12-bit samples"},
        {{0xC0, 8, 8, 8, 4}, "4 components (CMYK)"},
        {{0xC3, 8, 8, 8, 3}, "lossless"},
        {{0xCA, 8, 8, 8, 3}, "arithmetic"},
    };
    for (const auto& c : cases) {
        const JpegVerdict verdict = ClientVerdictOnFrame(c.frame);
        if (!c.problem) {
            EXPECT_TRUE(verdict.problems.empty()) << JoinedReasons(verdict.problems);
        } else {
            // Each refused frame must give exactly one problem, whose text names the reason.
            ASSERT_EQ(verdict.problems.size(), 1u) << c.problem;
            EXPECT_NE(verdict.problems.front().find(c.problem), std::string::npos) << verdict.problems.front();
        }
    }
}

// --fix is offered only where a fix can be made; --as-is wraps a misread
// picture and says what the client misreads.
TEST(TextureConversion, ARefusalOffersOnlyWhatCanWork) {
    BgraPicture texture{4, 4, Bytes(4 * 4 * 4, 90)};
    const Bytes tga = WriteTextureTga(texture);
    const Bytes topDown = Changed(tga, [](Bytes& t) { t[17] |= 0x20; });
    // Twenty bytes starting with "hello", from which no TGA header can be read.
    const Bytes noTga = {'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Top-down and cut to 30 bytes: no fix can supply the missing pixels, so --fix must not be
    // offered.
    const Bytes cutShort = Changed(tga, [](Bytes& t) { t[17] |= 0x20, t.resize(30); });
    const auto refusal = [](const Bytes& picture, const char* name) {
        try {
            WrapPicture(name, picture, ContainerKind::Ozt, MisreadPicture::Refuse);
        } catch (const ConversionRefused& refused) {
            return std::string(refused.what());
        }
        return std::string("wrapped");
    };
    EXPECT_NE(refusal(topDown, "a.tga").find("--fix"), std::string::npos) << refusal(topDown, "a.tga");
    // A file that is no TGA gets this exact message, without any offer.
    EXPECT_EQ(refusal(noTga, "a.tga"), "it is not a TGA file");
    EXPECT_EQ(refusal(cutShort, "a.tga").find("--fix"), std::string::npos) << refusal(cutShort, "a.tga");
    // WrapAsIs applies only to pictures the client misreads; a file that is no TGA is still
    // refused.
    EXPECT_THROW(WrapPicture("a.tga", noTga, ContainerKind::Ozt, MisreadPicture::WrapAsIs), ConversionRefused);

    const Converted asIs = WrapPicture("a.tga", topDown, ContainerKind::Ozt, MisreadPicture::WrapAsIs);
    // As-is wraps the top-down bytes unchanged, and the note says what the client misreads.
    EXPECT_EQ(asIs.bytes, WrapInTextureContainer(topDown));
    EXPECT_NE(asIs.Note().find("the client misreads it: its rows are stored top-down"), std::string::npos) << asIs.Note();
    const Converted fixed = WrapPicture("a.tga", topDown, ContainerKind::Ozt, MisreadPicture::Fix);
    // Fix decodes the picture and writes it again as a texture TGA before wrapping.
    EXPECT_EQ(fixed.bytes, WrapInTextureContainer(WriteTextureTga(DecodeTga(topDown))));
}

TEST(TextureConversion, AnOzpHoldsItsPngBothWaysByteForByte) {
    BgraPicture texture{7, 3, Bytes(7 * 3 * 4)};
    // i * 29 runs through many byte values, so every channel, alpha included, varies.
    for (std::size_t i = 0; i < texture.bgra.size(); ++i) texture.bgra[i] = static_cast<std::uint8_t>(i * 29);
    const Bytes png = EncodePngWithAlpha(texture);
    const Converted ozp = WrapPicture("icon.png", png, ContainerKind::Ozp, MisreadPicture::Refuse);
    // An .ozp is a 4-byte head copying the PNG's start, then the PNG unchanged.
    ASSERT_EQ(ozp.bytes.size(), png.size() + 4);
    EXPECT_TRUE(std::equal(png.begin(), png.begin() + 4, ozp.bytes.begin())) << "the head copies the PNG's start";
    // The Inside and Png forms both return the PNG byte for byte, since the container already
    // holds a PNG.
    EXPECT_EQ(UnwrapContainer(ozp.bytes, ContainerKind::Ozp, PictureForm::Inside).bytes, png);
    EXPECT_EQ(UnwrapContainer(ozp.bytes, ContainerKind::Ozp, PictureForm::Png).bytes, png);
    EXPECT_TRUE(HoldsPicture(ozp.bytes, ContainerKind::Ozp, "icon.png", png));
    // Another picture goes in as a PNG with its transparency.
    const Converted fromTga = WrapPicture("icon.tga", WriteTextureTga(texture), ContainerKind::Ozp, MisreadPicture::Refuse);
    // A TGA wrapped as .ozp becomes a PNG; decoding it back must give every BGRA byte, alpha
    // included.
    const BgraPicture back = DecodePictureWithAlpha(UnwrapContainer(fromTga.bytes, ContainerKind::Ozp, PictureForm::Inside).bytes);
    EXPECT_EQ(back.bgra, texture.bgra);
}

TEST(TextureConversion, UnwrappedNamesLeadBackToTheirOwnContainer) {
    // Without the flag the container's extension is replaced; with it the picture's extension is
    // appended after the container's name.
    EXPECT_EQ(UnwrappedName("a.OZJ", ContainerKind::Ozj, PictureForm::Png, false), "a.png");
    EXPECT_EQ(UnwrappedName("a.OZJ", ContainerKind::Ozj, PictureForm::Png, true), "a.OZJ.png");
    EXPECT_EQ(UnwrappedName("a.ozt", ContainerKind::Ozt, PictureForm::Inside, false), "a.tga");
    // For every kind the appended name leads back to its kind through both KindNamedIn and
    // KindForPicture.
    for (const ContainerKind kind : kContainerKinds) {
        const std::string container = std::string("btn") + ContainerExtension(kind);
        EXPECT_EQ(KindNamedIn(UnwrappedName(container, kind, PictureForm::Png, true)), kind) << container;
        EXPECT_EQ(KindForPicture(UnwrappedName(container, kind, PictureForm::Png, true)), kind) << container;
    }
    // A plain .png names no container, and KindForPicture then goes by picture type: Ozt for PNG,
    // Ozj for JPG in either letter case.
    EXPECT_EQ(KindNamedIn("a.png"), std::nullopt);
    EXPECT_EQ(KindForPicture("a.png"), ContainerKind::Ozt);
    EXPECT_EQ(KindForPicture("a.JPG"), ContainerKind::Ozj);
}

// A PNG edited from an .ozj goes back encoded at the quality and sampling of
// the container it replaces, says so, and wrapping the same PNG again finds
// the container already holds it.
TEST(TextureConversion, APngGoesBackIntoAnOzjAsItsContainerWasEncoded) {
    const DibBitmap picture = testing::PatternPicture(40, 24);
    // Two rounds: quality 75 with the encoder's default sampling, reported as 4:2:0, and quality
    // 93 at 4:4:4.
    for (const auto& [quality, full] : {std::pair{75, false}, std::pair{93, true}}) {
        Bytes before = WrapJpegInOzj(EncodeJpeg(picture, quality));
        if (full) {
            // 4:4:4, as some textures are.
            cJpeg full444;
            full444.SetQuality(quality);
            // Sampling factors of 1 for every component give 4:4:4.
            full444.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
            DibBitmap copy = picture;
            DrawingSurface surface;
            surface.SelectBitmap(&copy);
            // SampleHDC takes the 40 × 24 picture from the drawing surface, and kSampled must come
            // back before EncodeStream.
            ASSERT_EQ(full444.SampleHDC(&surface, 40, 24, 0, 0), cJpeg::kSampled);
            before = WrapJpegInOzj(full444.EncodeStream());
        }
        const Bytes edited = EncodePng(testing::RampPicture(40, 24, 10));
        // The old container is passed last, so the edited PNG is encoded at its quality and
        // sampling, and the note names both.
        const Converted after = WrapPicture("tex.png", edited, ContainerKind::Ozj, MisreadPicture::Refuse, before);
        EXPECT_NE(after.Note().find("quality " + std::to_string(quality) + ", " + (full ? "4:4:4" : "4:2:0")),
                  std::string::npos)
            << after.Note();
        // The new container holds the edited picture and the old one does not, so wrapping the
        // same PNG again can tell it is already there.
        EXPECT_TRUE(HoldsPicture(after.bytes, ContainerKind::Ozj, "tex.png", edited));
        EXPECT_FALSE(HoldsPicture(before, ContainerKind::Ozj, "tex.png", edited));
        // The client's layout of the old container is kept: ours ends in 24 zero bytes.
        EXPECT_EQ(after.bytes.size() - ReadOzjTolerantly(after.bytes).jpeg.size(), 48u);
    }
}

}  // namespace
}  // namespace quorvane
