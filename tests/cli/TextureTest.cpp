// qvn wrap and unwrap for the texture containers (.ozt, .ozb) as a game
// client reads them: every .ozt written is checked by the client's own rule,
// written here apart from the program's reader; what the client would
// misread is refused or rewritten; round trips are byte for byte.
#include "cli/Qvn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>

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
using testing::LineWith;
using testing::Qvn;
using testing::QvnRun;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

std::string Text(const fs::path& path) { return PathText(path); }

// How the game client reads an .ozt: width, height and bits per pixel at
// bytes 16, 18 and 20 (32 or nothing), then BGRA pixels from byte 22, rows
// bottom-up; nothing else in the file is looked at.
std::optional<BgraPicture> AsTheClientReadsIt(const Bytes& ozt) {
    if (ozt.size() < 22 || ozt[20] != 32) return std::nullopt;
    BgraPicture picture{ozt[16] | ozt[17] << 8, ozt[18] | ozt[19] << 8, {}};
    const std::size_t rowBytes = std::size_t(picture.width) * 4;
    if (ozt.size() < 22 + rowBytes * picture.height) return std::nullopt;
    picture.bgra.resize(rowBytes * picture.height);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(picture.row(y), ozt.data() + 22 + rowBytes * (picture.height - 1 - y), rowBytes);
    return picture;
}

// Pixels of every kind of transparency: clear, opaque and in between.
BgraPicture Translucent(int width, int height) {
    BgraPicture picture{width, height, Bytes(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(x * 37), p[1] = static_cast<std::uint8_t>(y * 53), p[2] = 99;
            p[3] = static_cast<std::uint8_t>((x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 255 : 128);
        }
    return picture;
}

// A PNG becomes an .ozt the client reads as the PNG's pixels, alpha and all,
// at any size; unwrapped back to PNG it is the same picture.
TEST(QvnTextures, APictureBecomesATextureTheClientReadsAsItIs) {
    TempFolder folder;
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{17, 2}, std::pair{64, 33}}) {
        const std::string name = "logo" + std::to_string(width) + "x" + std::to_string(height);
        const BgraPicture picture = Translucent(width, height);
        WriteBytes(folder / (name + ".png"), EncodePngWithAlpha(picture));
        const QvnRun wrapped = Qvn({"wrap", Text(folder / (name + ".png"))});
        ASSERT_EQ(wrapped.status, kExitOk) << wrapped.err;
        const Bytes ozt = ReadBytes(folder / (name + ".ozt"));
        const std::optional<BgraPicture> shown = AsTheClientReadsIt(ozt);
        ASSERT_TRUE(shown) << name;
        EXPECT_EQ(shown->width, width);
        EXPECT_EQ(shown->height, height);
        EXPECT_EQ(shown->bgra, picture.bgra) << name;
        EXPECT_TRUE(std::equal(ozt.begin(), ozt.begin() + 4, ozt.begin() + 4)) << "the head copies the TGA's start";

        const QvnRun unwrapped = Qvn({"unwrap", Text(folder / (name + ".ozt")), "--to", "png", "-o", Text(folder / "png")});
        ASSERT_EQ(unwrapped.status, kExitOk) << unwrapped.err;
        EXPECT_EQ(DecodePictureWithAlpha(ReadBytes(folder / "png" / (name + ".png"))).bgra, picture.bgra) << name;
    }
}

// A BMP of 8 bits with a palette, as most of a client's .ozb files are.
Bytes PaletteBmp(int width, int height) {
    const int stride = (width + 3) & ~3;
    const std::uint32_t offset = 14 + 40 + 256 * 4, size = offset + std::uint32_t(stride * height);
    Bytes file(size, 0);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    file[0] = 'B', file[1] = 'M';
    put32(2, size), put32(10, offset), put32(14, 40), put32(18, std::uint32_t(width)), put32(22, std::uint32_t(height));
    file[26] = 1, file[28] = 8;
    for (int i = 0; i < 256; ++i) file[54 + 4 * i] = file[55 + 4 * i] = static_cast<std::uint8_t>(i), file[56 + 4 * i] = 255;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) file[offset + y * stride + x] = static_cast<std::uint8_t>(x * 9 + y);
    return file;
}

// Every picture file goes into its container and comes back byte for byte:
// TGAs with and without a footer or declared alpha bits, BMPs of 8 and 24 bits.
TEST(QvnTextures, WrapAndUnwrapAreExactForEveryKind) {
    TempFolder folder;
    const Bytes texture = WriteTextureTga(Translucent(9, 4));
    Bytes noFooter(texture.begin(), texture.end() - kTgaFooterLength);
    Bytes noAlphaBits = texture;
    const BmpFile colourBmp = WriteBmp24(testing::RampPicture(11, 6, 40));
    noAlphaBits[17] = 0;
    const struct {
        const char* name;
        Bytes file;
        const char* container;
    } files[] = {
        {"footer.tga", texture, "footer.ozt"},
        {"nofooter.tga", noFooter, "nofooter.ozt"},
        {"noalpha.tga", noAlphaBits, "noalpha.ozt"},
        {"palette.bmp", PaletteBmp(13, 7), "palette.ozb"},
        {"colour.bmp", Bytes(colourBmp.begin(), colourBmp.end()), "colour.ozb"},
    };
    fs::create_directory(folder / "in");
    for (const auto& f : files) {
        WriteBytes(folder / "in" / f.name, f.file);
        const QvnRun wrapped = Qvn({"wrap", Text(folder / "in" / f.name), "-o", Text(folder / "game")});
        ASSERT_EQ(wrapped.status, kExitOk) << f.name << ": " << wrapped.err;
        const Bytes container = ReadBytes(folder / "game" / f.container);
        Bytes expected(f.file.begin(), f.file.begin() + 4);
        expected.insert(expected.end(), f.file.begin(), f.file.end());
        EXPECT_EQ(container, expected) << f.name;
        const QvnRun unwrapped = Qvn({"unwrap", Text(folder / "game" / f.container), "-o", Text(folder / "out")});
        ASSERT_EQ(unwrapped.status, kExitOk) << f.name << ": " << unwrapped.err;
        EXPECT_EQ(ReadBytes(folder / "out" / f.name), f.file) << f.name;
    }
    // What the client does with an undeclared alpha is said, and kept.
    EXPECT_NE(Qvn({"wrap", Text(folder / "in" / "noalpha.tga"), "-o", Text(folder / "game")}).out.find("no alpha bits"),
              std::string::npos);
    const QvnRun png = Qvn({"unwrap", Text(folder / "game" / "noalpha.ozt"), "--to", "png", "-o", Text(folder / "png")});
    ASSERT_EQ(png.status, kExitOk) << png.err;
    EXPECT_EQ(DecodePictureWithAlpha(ReadBytes(folder / "png" / "noalpha.png")).bgra, Translucent(9, 4).bgra);
    const QvnRun bmpPng = Qvn({"unwrap", Text(folder / "game" / "palette.ozb"), "--to", "PNG", "-o", Text(folder / "png")});
    ASSERT_EQ(bmpPng.status, kExitOk) << bmpPng.err;
    EXPECT_EQ(DecodePicture(ReadBytes(folder / "png" / "palette.png")).PixelAt(3, 0).red, 255);
}

// A TGA the client would misread is refused with the reason; --fix rewrites
// it in the form the client reads, the same picture; --force wraps it as it is.
TEST(QvnTextures, WhatTheClientMisreadsIsRefusedOrFixed) {
    TempFolder folder;
    const BgraPicture picture = Translucent(6, 4);
    const Bytes good = WriteTextureTga(picture);
    auto changed = [&](auto change) {
        Bytes tga = good;
        change(tga);
        return tga;
    };
    Bytes topDown = WriteTextureTga(picture);
    topDown[17] |= 0x20;
    for (int y = 0; y < 4; ++y) std::memcpy(topDown.data() + 18 + 24 * y, picture.row(y), 24);
    Bytes withId(good.begin(), good.begin() + 18);
    withId[0] = 3;
    withId.insert(withId.end(), {'a', 'b', 'c'});
    withId.insert(withId.end(), good.begin() + 18, good.end());
    Bytes opaque24(good.begin(), good.begin() + 18);
    opaque24[16] = 24, opaque24[17] = 0;
    for (int y = 3; y >= 0; --y)
        for (int x = 0; x < 6; ++x) opaque24.insert(opaque24.end(), picture.row(y) + 4 * x, picture.row(y) + 4 * x + 3);
    Bytes rle(good.begin(), good.begin() + 18);
    rle[2] = 10;
    for (int y = 3; y >= 0; --y)
        for (int x = 0; x < 6; ++x) {
            rle.push_back(0);
            rle.insert(rle.end(), picture.row(y) + 4 * x, picture.row(y) + 4 * x + 4);
        }
    const struct {
        const char* name;
        Bytes tga;
        const char* reason;
        bool opaque;
    } misread[] = {
        {"topdown.tga", topDown, "top-down", false},
        {"id.tga", withId, "image ID field of 3 bytes", false},
        {"rle.tga", rle, "run-length encoded", false},
        {"rgb.tga", opaque24, "24-bit pixels", true},
        {"short.tga", changed([](Bytes& t) { t.resize(18 + 50); }), "cut short", false},
    };
    for (const auto& m : misread) {
        WriteBytes(folder / m.name, m.tga);
        const QvnRun refused = Qvn({"wrap", Text(folder / m.name), "-o", Text(folder / "game")});
        EXPECT_EQ(refused.status, kExitFailed) << m.name;
        EXPECT_NE(refused.err.find(m.reason), std::string::npos) << m.name << ": " << refused.err;
        EXPECT_NE(refused.err.find("--fix"), std::string::npos) << refused.err;
        const fs::path ozt = folder / "game" / (fs::path(m.name).stem().string() + ".ozt");
        EXPECT_FALSE(fs::exists(ozt)) << m.name;
        if (std::string(m.name) == "short.tga") continue;  // nothing to fix it from

        const QvnRun fixed = Qvn({"wrap", Text(folder / m.name), "-o", Text(folder / "game"), "--fix"});
        ASSERT_EQ(fixed.status, kExitOk) << m.name << ": " << fixed.err;
        const std::optional<BgraPicture> shown = AsTheClientReadsIt(ReadBytes(ozt));
        ASSERT_TRUE(shown) << m.name;
        BgraPicture expected = picture;
        if (m.opaque)
            for (std::size_t i = 3; i < expected.bgra.size(); i += 4) expected.bgra[i] = 255;
        EXPECT_EQ(shown->bgra, expected.bgra) << m.name;
    }
    const QvnRun forced = Qvn({"wrap", Text(folder / "topdown.tga"), "-o", Text(folder / "forced"), "--force"});
    ASSERT_EQ(forced.status, kExitOk) << forced.err;
    const Bytes container = ReadBytes(folder / "forced" / "topdown.ozt");
    EXPECT_EQ(Bytes(container.begin() + 4, container.end()), topDown);
}

// A container serves as the picture: make uses the picture inside, and info
// tells what is inside.
TEST(QvnTextures, AContainerIsAPictureForMakeAndInfo) {
    TempFolder folder;
    const BgraPicture picture = Translucent(40, 30);
    WriteBytes(folder / "pic.png", EncodePngWithAlpha(picture));
    ASSERT_EQ(Qvn({"wrap", Text(folder / "pic.png")}).status, kExitOk);
    for (const char* source : {"pic.png", "pic.ozt"}) {
        const QvnRun made = Qvn({"make", "footer", Text(folder / source), "-o", Text(folder / source).append("-out")});
        ASSERT_EQ(made.status, kExitOk) << source << ": " << made.err;
    }
    for (const char* file : {"lo_back_s5_03.ozj", "lo_back_s5_04.ozj"})
        EXPECT_EQ(ReadBytes(folder / "pic.png-out" / file), ReadBytes(folder / "pic.ozt-out" / file)) << file;

    const QvnRun info = Qvn({"info", Text(folder / "pic.ozt")});
    ASSERT_EQ(info.status, kExitOk) << info.err;
    EXPECT_NE(info.out.find("TGA (true colour, 8 alpha bits) in an .ozt container, 40x30, 32 bits"), std::string::npos)
        << info.out;
}

// A client folder of every kind and layout a client holds: .ozj of the
// client's layout (no trailer, an upper-case name) and ours, .ozt with and
// without a TGA footer and one whose head is not a copy, .ozb of 8 and 24
// bits, in subfolders; names relative to the folder.
std::map<fs::path, Bytes> ClientContainers() {
    auto headed = [](const Bytes& picture, std::size_t head) {
        Bytes container(head + picture.size());
        std::copy_n(picture.begin(), head, container.begin());
        std::copy(picture.begin(), picture.end(), container.begin() + static_cast<std::ptrdiff_t>(head));
        return container;
    };
    const Bytes texture = WriteTextureTga(Translucent(7, 5));
    Bytes oddHead = headed(WriteTextureTga(Translucent(3, 3)), 4);
    oddHead[0] = 0x55;
    const BmpFile colour = WriteBmp24(testing::RampPicture(6, 3, 10));
    return {
        {"Interface/LSBG01.OZJ", headed(EncodeJpeg(testing::RampPicture(32, 16, 20), 90), 24)},
        {"Interface/ours.ozj", WrapJpegInOzj(EncodeJpeg(testing::RampPicture(16, 8, 200), 75))},
        {"Interface/Button.ozt", headed(texture, 4)},
        {"Interface/NoFooter.OZT", headed(Bytes(texture.begin(), texture.end() - kTgaFooterLength), 4)},
        {"Interface/OddHead.ozt", oddHead},
        {"Item/Sub/palette.ozb", headed(PaletteBmp(5, 4), 4)},
        {"colour.ozb", headed(Bytes(colour.begin(), colour.end()), 4)},
    };
}

// Every file under `root`, by its path relative to it, backups left out.
std::map<fs::path, Bytes> FilesUnder(const fs::path& root) {
    std::map<fs::path, Bytes> files;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
        if (entry->path().filename() == ".quorvane-backup") entry.disable_recursion_pending();
        else if (entry->is_regular_file()) files[entry->path().lexically_relative(root)] = ReadBytes(entry->path());
    }
    return files;
}

// The one backup a run made of `folder`, or an empty path.
fs::path OnlyBackupOf(const fs::path& folder) {
    std::vector<fs::path> backups;
    std::error_code none;
    for (fs::directory_iterator entry(folder / ".quorvane-backup", none), end; !none && entry != end; ++entry)
        backups.push_back(entry->path());
    return backups.size() == 1 ? backups.front() : fs::path();
}

// A whole client folder unwrapped into a tree of pictures (as they are, or
// as PNGs) and wrapped back is left untouched, not a container rewritten;
// after two pictures are edited exactly those two containers change, each
// in its old layout and under its old name, and the old ones are backed up.
TEST(QvnTextures, AFolderUnwrappedAndWrappedBackChangesOnlyWhatWasEdited) {
    const std::map<fs::path, Bytes> original = ClientContainers();
    const struct {
        bool png;
        std::vector<std::string> unwrapOptions;
        fs::path ozjEdited, ozbEdited;  // in the picture tree
    } layouts[] = {
        {false, {}, "Interface/LSBG01.jpg", "Item/Sub/palette.bmp"},
        {true, {"--to", "png"}, "Interface/Button.png", "Item/Sub/palette.png"},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.png ? "as PNG" : "as they are");
        TempFolder folder;
        const fs::path client = folder / "client", edit = folder / "edit";
        for (const auto& [name, bytes] : original) {
            fs::create_directories((client / name).parent_path());
            WriteBytes(client / name, bytes);
            fs::last_write_time(client / name, fs::last_write_time(client / name) - std::chrono::hours(24 * 400));
        }
        std::map<fs::path, fs::file_time_type> modified;
        for (const auto& [name, bytes] : original) modified[name] = fs::last_write_time(client / name);

        std::vector<std::string> unwrapArgs = {"unwrap", Text(client), "-o", Text(edit)};
        unwrapArgs.insert(unwrapArgs.end(), layout.unwrapOptions.begin(), layout.unwrapOptions.end());
        const QvnRun unwrapped = Qvn(unwrapArgs);
        ASSERT_EQ(unwrapped.status, kExitOk) << unwrapped.err;
        const std::string ext = layout.png ? ".png" : "";
        EXPECT_NE(unwrapped.out.find(".ozj: 2 of 2 unwrapped into " + (ext.empty() ? ".jpg" : ext)), std::string::npos)
            << unwrapped.out;
        EXPECT_NE(unwrapped.out.find(".ozt: 3 of 3"), std::string::npos) << unwrapped.out;
        EXPECT_NE(unwrapped.out.find(".ozb: 2 of 2"), std::string::npos) << unwrapped.out;
        std::vector<fs::path> pictures;
        for (const auto& [name, bytes] : FilesUnder(edit)) pictures.push_back(name);
        std::vector<fs::path> expected;
        for (const auto& [name, bytes] : original) {
            fs::path picture = name;
            picture.replace_extension(layout.png ? ".png" : PictureExtension(*ContainerKindOfExtension(Text(name.extension()))));
            expected.push_back(picture);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pictures, expected);

        const QvnRun unchanged = Qvn({"wrap", Text(edit), "-o", Text(client)});
        ASSERT_EQ(unchanged.status, kExitOk) << unchanged.err;
        EXPECT_NE(unchanged.out.find(".ozt: 0 replaced, 0 new, 3 unchanged"), std::string::npos) << unchanged.out;
        EXPECT_EQ(FilesUnder(client), original);
        for (const auto& [name, time] : modified) EXPECT_EQ(fs::last_write_time(client / name), time) << name;
        EXPECT_FALSE(fs::exists(client / "Interface" / ".quorvane-backup"));

        // Two edits: a new picture of another size for each.
        const Bytes newJpeg = EncodeJpeg(testing::RampPicture(24, 24, 90), 80);
        const BgraPicture newTexture = Translucent(4, 9);
        const Bytes newPalette = PaletteBmp(9, 2);
        if (layout.png) {
            WriteBytes(edit / layout.ozjEdited, EncodePngWithAlpha(newTexture));
            WriteBytes(edit / layout.ozbEdited, EncodePng(ReadBmp(newPalette)));
        } else {
            WriteBytes(edit / layout.ozjEdited, newJpeg);
            WriteBytes(edit / layout.ozbEdited, newPalette);
        }
        const QvnRun wrapped = Qvn({"wrap", Text(edit), "-o", Text(client)});
        ASSERT_EQ(wrapped.status, kExitOk) << wrapped.err;
        const std::map<fs::path, Bytes> after = FilesUnder(client);
        ASSERT_EQ(after.size(), original.size()) << "no container beside the old ones, under another case";
        const fs::path firstChanged = layout.png ? "Interface/Button.ozt" : "Interface/LSBG01.OZJ";
        for (const auto& [name, bytes] : original) {
            const bool edited = name == firstChanged || name == "Item/Sub/palette.ozb";
            EXPECT_EQ(after.at(name) != bytes, edited) << name;
            if (!edited) {
                EXPECT_EQ(fs::last_write_time(client / name), modified[name]) << name;
            }
            const fs::path backup = OnlyBackupOf((client / name).parent_path());
            const bool backedUp = !backup.empty() && fs::exists(backup / name.filename());
            EXPECT_EQ(backedUp, edited) << name;
            if (backedUp) {
                EXPECT_EQ(ReadBytes(backup / name.filename()), bytes) << name;
            }
        }
        if (layout.png) {
            const std::optional<BgraPicture> shown = AsTheClientReadsIt(after.at(firstChanged));
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->bgra, newTexture.bgra);
            EXPECT_EQ(EncodePng(DecodePicture(PictureInside(after.at("Item/Sub/palette.ozb")))), EncodePng(ReadBmp(newPalette)));
            EXPECT_NE(LineWith(wrapped.out, "palette.ozb").find("24-bit BMP"), std::string::npos) << wrapped.out;
        } else {
            // The client's layout: the head and the JPEG, no trailer.
            Bytes expectedOzj(newJpeg.begin(), newJpeg.begin() + 24);
            expectedOzj.insert(expectedOzj.end(), newJpeg.begin(), newJpeg.end());
            EXPECT_EQ(after.at(firstChanged), expectedOzj);
            Bytes expectedOzb(newPalette.begin(), newPalette.begin() + 4);
            expectedOzb.insert(expectedOzb.end(), newPalette.begin(), newPalette.end());
            EXPECT_EQ(after.at("Item/Sub/palette.ozb"), expectedOzb);
        }
        // Restore puts back every container the wrap replaced, whatever its
        // name: a title file or any other texture.
        for (const fs::path& changed : {firstChanged, fs::path("Item/Sub/palette.ozb")}) {
            const QvnRun restored = Qvn({"restore", Text((client / changed).parent_path())});
            ASSERT_EQ(restored.status, kExitOk) << changed << ": " << restored.err;
            EXPECT_EQ(ReadBytes(client / changed), original.at(changed)) << changed;
        }
    }
}

// What cannot go back into its container as it was is named with the reason
// and the rest still goes in; what goes back in another layout says so.
TEST(QvnTextures, AFolderWrapNamesWhatCannotGoBackAsItWas) {
    TempFolder folder;
    const fs::path client = folder / "client", edit = folder / "edit";
    fs::create_directories(client);
    const Bytes jpeg = EncodeJpeg(testing::RampPicture(16, 8, 30), 75), bareJpeg = EncodeJpeg(testing::RampPicture(8, 8, 60), 75);
    WriteBytes(client / "photo.ozj", WrapJpegInOzj(jpeg));
    WriteBytes(client / "frame.ozt", WrapInTextureContainer(WriteTextureTga(Translucent(6, 4))));
    WriteBytes(client / "bare.ozj", bareJpeg);
    const BgraPicture picture = Translucent(6, 4);
    Bytes topDown = WriteTextureTga(picture);
    topDown[17] |= 0x20;
    const Bytes newJpeg = EncodeJpeg(testing::RampPicture(8, 16, 120), 75);
    const struct {
        const char* picture;
        Bytes bytes;
        const char* container;
        const char* said;  // on stderr for a refusal, beside the container written otherwise
        bool refused;
    } cases[] = {
        {"photo.png", EncodePng(testing::RampPicture(16, 8, 99)), "photo.ozj", "does not encode a png into a JPEG", true},
        {"frame.tga", topDown, "frame.ozt", "top-down", true},
        {"bare.jpg", newJpeg, "bare.ozj", "24-byte head", false},
        {"new/logo.png", EncodePngWithAlpha(picture), "new/logo.ozt", "", false},
    };
    for (const auto& c : cases) {
        fs::create_directories((edit / c.picture).parent_path());
        WriteBytes(edit / c.picture, c.bytes);
    }
    const std::map<fs::path, Bytes> before = FilesUnder(client);
    const QvnRun wrapped = Qvn({"wrap", Text(edit), "-o", Text(client)});
    EXPECT_EQ(wrapped.status, kExitFailed);
    EXPECT_NE(wrapped.out.find("2 files were refused"), std::string::npos) << wrapped.out;
    for (const auto& c : cases) {
        if (c.refused) {
            EXPECT_NE(LineWith(wrapped.err, c.picture).find(c.said), std::string::npos) << c.picture << ":\n" << wrapped.err;
            EXPECT_EQ(ReadBytes(client / c.container), before.at(c.container)) << c.container;
        } else {
            EXPECT_NE(LineWith(wrapped.out, fs::path(c.container).filename().string()).find(c.said), std::string::npos)
                << c.container << ":\n" << wrapped.out;
        }
    }
    Bytes headed(newJpeg.begin(), newJpeg.begin() + 24);
    headed.insert(headed.end(), newJpeg.begin(), newJpeg.end());
    EXPECT_EQ(ReadBytes(client / "bare.ozj"), headed) << "the head the client needs, and no trailer, as before";
    EXPECT_EQ(AsTheClientReadsIt(ReadBytes(client / "new" / "logo.ozt")).value_or(BgraPicture{}).bgra, picture.bgra);

    EXPECT_EQ(Qvn({"wrap", Text(edit)}).status, kExitUsage) << "a folder needs -o";
    EXPECT_EQ(Qvn({"unwrap", Text(client), Text(client / "bare.ozj"), "-o", Text(folder / "x")}).status, kExitUsage);
    const QvnRun empty = Qvn({"unwrap", Text(edit / "new"), "-o", Text(folder / "x")});
    EXPECT_EQ(empty.status, kExitFailed);
    EXPECT_NE(empty.err.find("no .ozj, .ozt or .ozb file"), std::string::npos) << empty.err;
}

}  // namespace
}  // namespace quorvane
