// qvn wrap and unwrap for the texture containers (.ozt, .ozb) as a game
// client reads them: every .ozt written is checked by the client's own rule,
// written here apart from the program's reader; what the client would
// misread is refused or rewritten; round trips are byte for byte.
#include "cli/Qvn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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
// it in the form the client reads, the same picture; --as-is wraps it as it
// is and says what the client misreads.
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
        // Nothing to fix a TGA cut short from.
        EXPECT_EQ(refused.err.find("--fix") != std::string::npos, std::string(m.name) != "short.tga") << refused.err;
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
    const QvnRun asIs = Qvn({"wrap", Text(folder / "topdown.tga"), "-o", Text(folder / "as-is"), "--as-is"});
    ASSERT_EQ(asIs.status, kExitOk) << asIs.err;
    EXPECT_NE(asIs.out.find("the client misreads it: its rows are stored top-down"), std::string::npos) << asIs.out;
    const Bytes container = ReadBytes(folder / "as-is" / "topdown.ozt");
    EXPECT_EQ(Bytes(container.begin() + 4, container.end()), topDown);
    // One meaning per option: --force replaces files where unwrap and
    // preview would not; wrap has none, and --fix with --as-is contradicts.
    for (const auto& args : {std::vector<std::string>{"wrap", Text(folder / "topdown.tga"), "--force"},
                             std::vector<std::string>{"wrap", Text(folder / "topdown.tga"), "--fix", "--as-is"}}) {
        const QvnRun usage = Qvn(args);
        EXPECT_EQ(usage.status, kExitUsage) << args.back() << ": " << usage.err;
    }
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
        {"photo.png", EncodePng(testing::RampPicture(16, 8, 99)), "photo.ozj", "encoded as a JPEG at quality 75, 4:2:0", false},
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
    EXPECT_NE(wrapped.out.find("1 file was refused"), std::string::npos) << wrapped.out;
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
    EXPECT_NE(empty.err.find("no .ozj, .ozt, .ozb or .ozp file"), std::string::npos) << empty.err;
}

// A client keeps an .ozj and an .ozt of one name in one folder: unwrapped
// as PNGs each keeps its kind in its name, wrapped back unedited nothing
// changes, and an edit goes into its own container only. A plain PNG of
// that name goes into neither, saying why.
TEST(QvnTextures, TwoKindsOfOneNameEachComeBackToTheirOwn) {
    TempFolder folder;
    const fs::path client = folder / "Data", edit = folder / "edit";
    fs::create_directories(client / "Interface");
    const Bytes ozj = WrapJpegInOzj(EncodeJpeg(testing::RampPicture(24, 16, 50), 80));
    const Bytes ozt = WrapInTextureContainer(WriteTextureTga(Translucent(8, 8)));
    WriteBytes(client / "Interface" / "newui_btn_empty.OZJ", ozj);
    WriteBytes(client / "Interface" / "newui_btn_empty.OZT", ozt);
    WriteBytes(client / "Interface" / "alone.ozj", ozj);

    const QvnRun unwrapped = Qvn({"unwrap", Text(client), "-o", Text(edit), "--to", "png"});
    ASSERT_EQ(unwrapped.status, kExitOk) << unwrapped.err;
    for (const char* name : {"newui_btn_empty.OZJ.png", "newui_btn_empty.OZT.png", "alone.png"})
        EXPECT_TRUE(fs::exists(edit / "Interface" / name)) << name;

    const QvnRun unchanged = Qvn({"wrap", Text(edit), "-o", Text(client)});
    ASSERT_EQ(unchanged.status, kExitOk) << unchanged.err;
    EXPECT_NE(unchanged.out.find(".ozj: 0 replaced, 0 new, 2 unchanged"), std::string::npos) << unchanged.out;
    EXPECT_NE(unchanged.out.find(".ozt: 0 replaced, 0 new, 1 unchanged"), std::string::npos) << unchanged.out;
    EXPECT_EQ(ReadBytes(client / "Interface" / "newui_btn_empty.OZT"), ozt);
    EXPECT_EQ(ReadBytes(client / "Interface" / "newui_btn_empty.OZJ"), ozj);

    const BgraPicture edited = Translucent(8, 8);
    BgraPicture brighter = edited;
    for (std::size_t i = 0; i < brighter.bgra.size(); i += 4) brighter.bgra[i + 2] = 250;
    WriteBytes(edit / "Interface" / "newui_btn_empty.OZT.png", EncodePngWithAlpha(brighter));
    const QvnRun wrapped = Qvn({"wrap", Text(edit), "-o", Text(client)});
    ASSERT_EQ(wrapped.status, kExitOk) << wrapped.err;
    EXPECT_EQ(AsTheClientReadsIt(ReadBytes(client / "Interface" / "newui_btn_empty.OZT")).value_or(BgraPicture{}).bgra,
              brighter.bgra);
    EXPECT_EQ(ReadBytes(client / "Interface" / "newui_btn_empty.OZJ"), ozj);

    const fs::path plain = folder / "plain";
    fs::create_directories(plain / "Interface");
    WriteBytes(plain / "Interface" / "newui_btn_empty.png", EncodePngWithAlpha(edited));
    const QvnRun ambiguous = Qvn({"wrap", Text(plain), "-o", Text(client)});
    EXPECT_EQ(ambiguous.status, kExitFailed);
    for (const char* name : {"newui_btn_empty.ozj.png", "newui_btn_empty.ozt.png"})
        EXPECT_NE(LineWith(ambiguous.err, "name it").find(name), std::string::npos) << ambiguous.err;
    const QvnRun single = Qvn({"wrap", Text(plain / "Interface" / "newui_btn_empty.png"), "-o", Text(client / "Interface")});
    EXPECT_EQ(single.status, kExitFailed);
    EXPECT_NE(single.err.find("containers of several kinds have its name"), std::string::npos) << single.err;
    EXPECT_EQ(ReadBytes(client / "Interface" / "newui_btn_empty.OZJ"), ozj);
}

// Two pictures of one container: the newer is taken and that is said; of
// the same age, neither is.
TEST(QvnTextures, APngBesideItsTgaGivesTheNewerAndSaysSo) {
    TempFolder folder;
    const fs::path client = folder / "Data", edit = folder / "edit";
    fs::create_directories(client);
    fs::create_directories(edit);
    WriteBytes(client / "tree.ozt", WrapInTextureContainer(WriteTextureTga(Translucent(4, 4))));
    BgraPicture fromPng = Translucent(4, 4), fromTga = Translucent(4, 4);
    fromPng.bgra[0] = 1, fromTga.bgra[0] = 2;
    WriteBytes(edit / "tree.png", EncodePngWithAlpha(fromPng));
    WriteBytes(edit / "tree.tga", WriteTextureTga(fromTga));
    const auto now = fs::last_write_time(edit / "tree.tga");
    for (const bool tgaNewer : {true, false}) {
        fs::last_write_time(edit / "tree.tga", now + std::chrono::seconds(tgaNewer ? 60 : -60));
        const QvnRun wrapped = Qvn({"wrap", Text(edit), "-o", Text(client), "--no-backup"});
        ASSERT_EQ(wrapped.status, kExitOk) << wrapped.err;
        const char* left = tgaNewer ? "tree.png: left out: tree.tga" : "tree.tga: left out: tree.png";
        EXPECT_NE(wrapped.err.find(left), std::string::npos) << wrapped.err;
        EXPECT_EQ(AsTheClientReadsIt(ReadBytes(client / "tree.ozt")).value_or(BgraPicture{}).bgra,
                  (tgaNewer ? fromTga : fromPng).bgra);
    }
    fs::last_write_time(edit / "tree.png", fs::last_write_time(edit / "tree.tga"));
    const Bytes before = ReadBytes(client / "tree.ozt");
    const QvnRun same = Qvn({"wrap", Text(edit), "-o", Text(client)});
    EXPECT_EQ(same.status, kExitFailed);
    EXPECT_NE(same.err.find("changed at the same time: wrapped neither"), std::string::npos) << same.err;
    EXPECT_EQ(ReadBytes(client / "tree.ozt"), before);
}

// A folder wrap's backups in every subfolder share one name: qvn restore of
// the folder given to wrap brings all of them back in one step, and once
// more undoes that.
TEST(QvnTextures, RestoreUndoesAFolderWrapInOneStep) {
    TempFolder folder;
    const fs::path client = folder / "Data", edit = folder / "edit";
    const std::map<fs::path, Bytes> original = {
        {"Interface/a.ozt", WrapInTextureContainer(WriteTextureTga(Translucent(4, 4)))},
        {"Item/b.ozt", WrapInTextureContainer(WriteTextureTga(Translucent(5, 3)))},
        {"World1/Deep/c.ozt", WrapInTextureContainer(WriteTextureTga(Translucent(2, 6)))},
    };
    for (const auto& [name, bytes] : original) {
        fs::create_directories((client / name).parent_path());
        WriteBytes(client / name, bytes);
    }
    ASSERT_EQ(Qvn({"unwrap", Text(client), "-o", Text(edit), "--to", "png"}).status, kExitOk);
    for (const auto& [name, bytes] : original) {
        fs::path png = edit / name;
        png.replace_extension(".png");
        BgraPicture changed = DecodePictureWithAlpha(ReadBytes(png));
        changed.bgra[1] ^= 0x40;
        WriteBytes(png, EncodePngWithAlpha(changed));
    }
    const QvnRun wrapped = Qvn({"wrap", Text(edit), "-o", Text(client)});
    ASSERT_EQ(wrapped.status, kExitOk) << wrapped.err;
    EXPECT_NE(wrapped.err.find("qvn restore " + Text(client) + " puts them back"), std::string::npos) << wrapped.err;
    const std::map<fs::path, Bytes> edited = FilesUnder(client);

    const QvnRun listed = Qvn({"restore", Text(client), "--list"});
    ASSERT_EQ(listed.status, kExitOk) << listed.err;
    EXPECT_NE(listed.out.find("3 files in 3 folders"), std::string::npos) << listed.out;
    const QvnRun restored = Qvn({"restore", Text(client)});
    ASSERT_EQ(restored.status, kExitOk) << restored.err;
    for (const auto& [name, bytes] : original) EXPECT_EQ(ReadBytes(client / name), bytes) << name;
    const QvnRun undone = Qvn({"restore", Text(client)});
    ASSERT_EQ(undone.status, kExitOk) << undone.err;
    for (const auto& [name, bytes] : original) EXPECT_EQ(ReadBytes(client / name), edited.at(name)) << name;
}

// What unwrap leaves out of the client's file is said: bytes after the
// JPEG's end (by file, and counted for a folder) and a colour profile,
// which a texture's PNG leaves unapplied as the client does.
TEST(QvnTextures, UnwrapSaysWhatItLeavesOut) {
    TempFolder folder;
    const fs::path client = folder / "Data";
    fs::create_directories(client);
    Bytes trailed = WrapJpegInOzj(testing::RealJpeg(16));
    trailed.resize(trailed.size() - 24);
    trailed.insert(trailed.end(), 48, 0x5A);
    WriteBytes(client / "trailed.ozj", trailed);
    const Bytes tagged = ReadBytes(fs::path(QUORVANE_TEST_FIXTURES) / "p3-patches.jpg");
    WriteBytes(client / "tagged.ozj", WrapJpegInOzj(tagged));

    const QvnRun one = Qvn({"unwrap", Text(client / "trailed.ozj"), "-o", Text(folder / "one")});
    ASSERT_EQ(one.status, kExitOk) << one.err;
    EXPECT_NE(one.out.find("48 bytes after the JPEG's end were left out"), std::string::npos) << one.out;
    const QvnRun all = Qvn({"unwrap", Text(client), "-o", Text(folder / "all"), "--to", "png"});
    ASSERT_EQ(all.status, kExitOk) << all.err;
    EXPECT_NE(all.out.find("1 .ozj holds bytes after the JPEG's end"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("1 picture's colour profile left unapplied"), std::string::npos) << all.out;

    // The PNG holds the pixels the client decodes, which ignores the profile:
    // the same as the JPEG decoded with the profile taken out.
    Bytes untagged;
    std::size_t at = 2;
    untagged.assign(tagged.begin(), tagged.begin() + 2);
    while (at + 4 <= tagged.size() && tagged[at] == 0xFF && tagged[at + 1] != 0xDA) {
        const std::size_t length = std::size_t(tagged[at + 2]) << 8 | tagged[at + 3];
        if (tagged[at + 1] != 0xE2) untagged.insert(untagged.end(), tagged.begin() + at, tagged.begin() + at + 2 + length);
        at += 2 + length;
    }
    untagged.insert(untagged.end(), tagged.begin() + at, tagged.end());
    const auto same = [](const DibBitmap& a, const DibBitmap& b) {
        if (a.width() != b.width() || a.height() != b.height()) return false;
        for (int y = 0; y < a.height(); ++y)
            if (!std::equal(a.row(y), a.row(y) + a.width() * 3, b.row(y))) return false;
        return true;
    };
    const DibBitmap expected = DecodePicture(untagged);
    EXPECT_TRUE(same(DecodePicture(ReadBytes(folder / "all" / "tagged.png")), expected)) << "the JPEG's own pixels";
    EXPECT_FALSE(same(DecodePicture(tagged), expected)) << "the fixture's profile changes its pixels, or this shows nothing";
}

// An output folder inside the folder unwrapped is refused before anything
// is written there; the copies of a folder unwrap and a replaced container
// get the modes a user expects.
TEST(QvnTextures, UnwrapStaysOutOfTheClientAndFilesGetTheirModes) {
    TempFolder folder;
    const fs::path client = folder / "Data";
    fs::create_directories(client / "World1");
    const Bytes ozt = WrapInTextureContainer(WriteTextureTga(Translucent(4, 4)));
    WriteBytes(client / "World1" / "TileGrass01.ozt", ozt);
    for (const fs::path& inside : {client, client / "pictures", client / "World1"}) {
        const QvnRun refused = Qvn({"unwrap", Text(client), "-o", Text(inside), "--force"});
        EXPECT_EQ(refused.status, kExitFailed) << inside;
        EXPECT_NE(refused.err.find("lies inside"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(FilesUnder(client).size(), 1u) << "nothing was written into the client's folder";
    EXPECT_FALSE(fs::exists(client / "pictures"));

#ifndef _WIN32
    const ::mode_t mask = ::umask(022);
    const QvnRun unwrapped = Qvn({"unwrap", Text(client), "-o", Text(folder / "out")});
    ASSERT_EQ(unwrapped.status, kExitOk) << unwrapped.err;
    EXPECT_EQ(fs::status(folder / "out" / "World1" / "TileGrass01.tga").permissions() & fs::perms::all,
              fs::perms(0644));
    fs::permissions(client / "World1" / "TileGrass01.ozt", fs::perms(0444));
    WriteBytes(folder / "out" / "World1" / "TileGrass01.tga", WriteTextureTga(Translucent(3, 3)));
    const QvnRun wrapped = Qvn({"wrap", Text(folder / "out"), "-o", Text(client)});
    ASSERT_EQ(wrapped.status, kExitOk) << wrapped.err;
    EXPECT_EQ(fs::status(client / "World1" / "TileGrass01.ozt").permissions() & fs::perms::all, fs::perms(0444));
    ::umask(mask);
#endif
}

// What unwrap and check say of a file that is no container says what it is.
TEST(QvnTextures, AFileThatIsNoContainerIsCalledWhatItIs) {
    TempFolder folder;
    const Bytes tga = WriteTextureTga(Translucent(4, 4));
    WriteBytes(folder / "bare.tga", tga);
    const QvnRun bare = Qvn({"unwrap", Text(folder / "bare.tga")});
    EXPECT_EQ(bare.status, kExitFailed);
    EXPECT_NE(bare.err.find("bare TGA file, not a container: qvn wrap makes the container"), std::string::npos) << bare.err;
    const BmpFile bmpFile = WriteBmp24(testing::RampPicture(4, 4, 9));
    Bytes bmp(bmpFile.begin(), bmpFile.end());
    bmp[14] = bmp[15] = bmp[16] = bmp[17] = 0;
    WriteBytes(folder / "zero.bmp", bmp);
    const QvnRun zero = Qvn({"wrap", Text(folder / "zero.bmp")});
    EXPECT_EQ(zero.status, kExitFailed);
    EXPECT_NE(zero.err.find("its header size is 0, which no BMP has"), std::string::npos) << zero.err;
    EXPECT_EQ(zero.err.find("OS/2"), std::string::npos) << zero.err;
    EXPECT_EQ(zero.err.find("--fix"), std::string::npos) << zero.err;
}

// A texture's preview shows what is transparent over a checkerboard (or a
// colour asked for); --background none keeps the transparency in a PNG.
TEST(QvnTextures, APreviewShowsTransparencyOverABackdrop) {
    TempFolder folder;
    BgraPicture clear{16, 16, Bytes(16 * 16 * 4, 0)};
    WriteBytes(folder / "hole.ozt", WrapInTextureContainer(WriteTextureTga(clear)));
    const auto previewed = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"preview", Text(folder / "hole.ozt"), "-o", Text(folder / "p.png"), "--force"};
        args.insert(args.end(), extra.begin(), extra.end());
        const QvnRun run = Qvn(args);
        EXPECT_EQ(run.status, kExitOk) << run.err;
        return DecodePictureWithAlpha(ReadBytes(folder / "p.png"));
    };
    const BgraPicture checker = previewed({});
    EXPECT_EQ(checker.bgra[0], kCheckerLight);
    EXPECT_EQ(checker.bgra[3], 255);
    EXPECT_EQ(checker.row(0)[4 * kCheckerSquare], kCheckerWhite) << "the next square along";
    const BgraPicture coloured = previewed({"--background", "#102030"});
    EXPECT_EQ(std::vector<int>(coloured.bgra.begin(), coloured.bgra.begin() + 4), (std::vector<int>{0x30, 0x20, 0x10, 255}));
    EXPECT_EQ(previewed({"--background", "none"}).bgra[3], 0);
    EXPECT_EQ(Qvn({"preview", Text(folder / "hole.ozt"), "--background", "plaid"}).status, kExitUsage);
}

}  // namespace
}  // namespace quorvane
