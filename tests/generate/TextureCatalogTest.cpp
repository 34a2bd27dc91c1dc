// The catalog of a client folder's containers: what it lists, the verdicts
// and facts it gives, how it searches, filters and sorts, and its thumbnails.
#include "generate/TextureCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "generate/ClientCheck.h"
#include "generate/GameFileBackup.h"
#include "generate/OzjContainer.h"
#include "generate/TexturePreview.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "imaging/TgaFormat.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// A picture with transparency: opaque on the left half, clear on the right.
BgraPicture HalfClear(int width, int height, std::uint8_t shade) {
    // The byte count is computed in size_t so width * height * 4 is not formed in int; each row is
    // width * 4 bytes.
    BgraPicture picture{width, height, Bytes(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.row(y) + std::size_t(x) * 4;
            // Blue is the shade, green and red follow x and y and wrap past 255, and alpha is 255
            // only for x < width / 2; for width 96, columns 0 to 47 are opaque.
            p[0] = shade, p[1] = std::uint8_t(x * 7), p[2] = std::uint8_t(y * 5), p[3] = x < width / 2 ? 255 : 0;
        }
    return picture;
}

Bytes Ozt(int width, int height, std::uint8_t shade = 40) {
    // WriteTextureTga writes the half-clear picture with its alpha, which the catalog table
    // reports as 32 bits.
    return WrapInTextureContainer(WriteTextureTga(HalfClear(width, height, shade)));
}

// An .ozt the client misreads: a 24-bit TGA.
Bytes Ozt24(int width, int height) {
    // An 18-byte header followed by width * height three-byte pixels, every pixel byte 0x55.
    Bytes tga(18 + std::size_t(width) * height * 3, 0x55);
    std::fill_n(tga.begin(), 18, 0);
    // TGA image type 2 is uncompressed true-colour; width and height follow at offsets 12 and 14
    // as little-endian 16-bit values.
    tga[2] = 2;
    tga[12] = std::uint8_t(width), tga[13] = std::uint8_t(width >> 8);
    tga[14] = std::uint8_t(height), tga[15] = std::uint8_t(height >> 8);
    // 24 bits per pixel with descriptor byte 17 left at zero; this depth is what makes broken.ozt
    // unsound below.
    tga[16] = 24;
    return WrapInTextureContainer(tga);
}

Bytes Ozb(int width, int height) {
    // A 24-bit BMP of a ramp picture, which the catalog reports as 24 bits.
    const BmpFile bmp = WriteBmp24(testing::RampPicture(width, height, 90));
    return WrapInTextureContainer(Bytes(bmp.begin(), bmp.end()));
}

Bytes Ozp(int width, int height) { return WrapInTextureContainer(EncodePngWithAlpha(HalfClear(width, height, 200))); }

// RealJpeg(w) is 8 rows of w pixels.
Bytes Ozj(int width) { return WrapJpegInOzj(testing::RealJpeg(width)); }

void Put(const fs::path& file, const Bytes& bytes) {
    // Nested subfolders such as Item/deep are created first so WriteBytes has a folder to write
    // into.
    fs::create_directories(file.parent_path());
    WriteBytes(file, bytes);
}

// A client folder: kinds in both letter cases, subfolders, a broken texture,
// a file that is no container and a backup that must not show.
struct Client {
    TempFolder folder;
    // Eight files go in but only six are containers to list: readme.txt is no container and the
    // copy under the backup folder must stay out.
    Client() {
        Put(folder / "Interface" / "newui_btn.OZT", Ozt(20, 10));
        Put(folder / "Interface" / "newui_btn.ozj", Ozj(32));
        Put(folder / "Interface" / "broken.ozt", Ozt24(6, 4));
        Put(folder / "Item" / "Sword.ozb", Ozb(12, 9));
        Put(folder / "Item" / "deep" / "shield.OZP", Ozp(16, 16));
        Put(folder / "logo.ozj", Ozj(64));
        Put(folder / "readme.txt", Bytes(10, 'x'));
        Put(folder / "Interface" / std::string(kBackupFolderName) / "2024-01-01_00-00-00" / "newui_btn.OZT", Ozt(3, 3));
    }
    // Lets tests write client / "Interface" / name as they would with a plain TempFolder.
    fs::path operator/(const fs::path& name) const { return folder / name; }
};

std::vector<std::string> Names(const TextureCatalog& catalog, const std::vector<std::size_t>& order) {
    std::vector<std::string> names;
    for (const std::size_t i : order) {
        const CatalogEntry& entry = catalog.Entries()[i];
        // Entries at the root have an empty subfolder and are shown by name alone, e.g. logo.ozj;
        // the others as subfolder/name, e.g. Interface/broken.ozt.
        names.push_back(entry.subfolder.empty() ? entry.name : entry.subfolder + "/" + entry.name);
    }
    return names;
}

TEST(TextureCatalog, ListsEveryContainerWithItsKindSizeVerdictAndPictureSize) {
    const Client client;
    const TextureCatalog catalog = TextureCatalog::Read(client.folder.path());
    EXPECT_FALSE(catalog.Cancelled());
    ASSERT_EQ(catalog.Entries().size(), 6u);
    struct Expected {
        const char* relative;
        const char* name;
        const char* subfolder;
        ContainerKind kind;
        int width, height, bits;
        HeadForm head;
    };
    // Ozj heights are 8 because RealJpeg makes 8 rows, and broken.ozt reports the 24 bits written
    // into its TGA header.
    const Expected table[] = {
        {"Interface/newui_btn.OZT", "newui_btn.OZT", "Interface", ContainerKind::Ozt, 20, 10, 32, HeadForm::Copy},
        {"Interface/newui_btn.ozj", "newui_btn.ozj", "Interface", ContainerKind::Ozj, 32, 8, 24, HeadForm::OzjHeaded},
        {"Interface/broken.ozt", "broken.ozt", "Interface", ContainerKind::Ozt, 6, 4, 24, HeadForm::Copy},
        {"Item/Sword.ozb", "Sword.ozb", "Item", ContainerKind::Ozb, 12, 9, 24, HeadForm::Copy},
        {"Item/deep/shield.OZP", "shield.OZP", "Item/deep", ContainerKind::Ozp, 16, 16, 32, HeadForm::Copy},
        {"logo.ozj", "logo.ozj", "", ContainerKind::Ozj, 64, 8, 24, HeadForm::OzjHeaded},
    };
    for (const Expected& row : table) {
        // make_preferred turns the slashes into the platform's separator, so Find is given the
        // relative path in native form.
        const std::optional<std::size_t> found = catalog.Find(PathFromUtf8(row.relative).make_preferred());
        ASSERT_TRUE(found) << row.relative;
        const CatalogEntry& entry = catalog.Entries()[*found];
        EXPECT_EQ(entry.name, row.name);
        EXPECT_EQ(entry.subfolder, row.subfolder) << row.relative;
        EXPECT_EQ(entry.kind, row.kind) << row.relative;
        // The stored size must match the file on disk that PathOf leads to.
        EXPECT_EQ(entry.fileSize, fs::file_size(catalog.PathOf(entry))) << row.relative;
        EXPECT_EQ(entry.facts.width, row.width) << row.relative;
        EXPECT_EQ(entry.facts.height, row.height) << row.relative;
        EXPECT_EQ(entry.facts.bits, row.bits) << row.relative;
        EXPECT_EQ(entry.facts.head, row.head) << row.relative;
        // The verdict is the client's rules' own.
        const FileCheck check = CheckAnyContainer(client.folder.path(), entry.relative);
        EXPECT_EQ(entry.problems, check.problems) << row.relative;
        EXPECT_EQ(entry.notes, check.notes) << row.relative;
    }
    // The 24-bit TGA makes broken.ozt unsound, while logo.ozj is sound.
    const CatalogEntry& broken = catalog.Entries()[*catalog.Find(fs::path("Interface") / "broken.ozt")];
    EXPECT_FALSE(broken.Sound());
    EXPECT_TRUE(catalog.Entries()[*catalog.Find("logo.ozj")].Sound());
}

TEST(TextureCatalog, TellsTheHeadAndTrailerOfEachLayout) {
    const Bytes jpeg = testing::RealJpeg(16);
    // `ours` ends in kOzjTailLength trailer bytes, which the table counts as 24. Cutting them
    // gives a client's layout, and `longer` adds 48 bytes of 0x11 after that.
    Bytes ours = WrapJpegInOzj(jpeg);
    Bytes clients(ours.begin(), ours.end() - std::ptrdiff_t(kOzjTailLength));  // a real client's: nothing after it
    Bytes longer = clients;
    longer.insert(longer.end(), 48, 0x11);
    struct Row {
        const char* what;
        Bytes bytes;
        ContainerKind kind;
        HeadForm head;
        std::size_t trailer;
        bool ours, footer;
    };
    Bytes otherHead = Ozt(4, 4);
    // Flipping the first byte breaks the head's copy while the TGA footer stays, so the head is
    // read as NotACopy.
    otherHead[0] ^= 0xFF;
    // Only WrapJpegInOzj's own output has a trailer counted as ours. tgaFooter holds only for the
    // two .ozt rows, and 40 bytes of 0x42 or 3 bytes are Unreadable whatever kind is asked.
    const Row table[] = {
        {"ours", ours, ContainerKind::Ozj, HeadForm::OzjHeaded, 24, true, false},
        {"a client's", clients, ContainerKind::Ozj, HeadForm::OzjHeaded, 0, false, false},
        {"48 bytes after", longer, ContainerKind::Ozj, HeadForm::OzjHeaded, 48, false, false},
        {"bare", jpeg, ContainerKind::Ozj, HeadForm::OzjBare, 0, false, false},
        {"garbage", Bytes(40, 0x42), ContainerKind::Ozj, HeadForm::Unreadable, 0, false, false},
        {"ozt", Ozt(4, 4), ContainerKind::Ozt, HeadForm::Copy, 0, false, true},
        {"ozt head no copy", otherHead, ContainerKind::Ozt, HeadForm::NotACopy, 0, false, true},
        {"too short", Bytes(3, 1), ContainerKind::Ozb, HeadForm::Unreadable, 0, false, false},
    };
    for (const Row& row : table) {
        const TextureFacts facts = ReadTextureFacts(row.bytes, row.kind);
        EXPECT_EQ(facts.head, row.head) << row.what;
        EXPECT_EQ(facts.trailerBytes, row.trailer) << row.what;
        EXPECT_EQ(facts.trailerIsOurs, row.ours) << row.what;
        EXPECT_EQ(facts.tgaFooter, row.footer) << row.what;
    }
}

TEST(TextureCatalog, SearchesFiltersAndSortsByEveryColumn) {
    const Client client;
    const TextureCatalog catalog = TextureCatalog::Read(client.folder.path());
    struct Row {
        const char* what;
        CatalogView view;
        std::vector<std::string> expected;
    };
    // Names sort without regard to case, so shield.OZP precedes Sword.ozb and newui_btn.ozj
    // precedes newui_btn.OZT (j before t). In the other columns ties keep name order, as the
    // Interface entries under Subfolder show. Descending verdict moves only the problem up.
    const Row table[] = {
        {"by name", {},
         {"Interface/broken.ozt", "logo.ozj", "Interface/newui_btn.ozj", "Interface/newui_btn.OZT",
          "Item/deep/shield.OZP", "Item/Sword.ozb"}},
        {"by name, descending", {.descending = true},
         {"Item/Sword.ozb", "Item/deep/shield.OZP", "Interface/newui_btn.OZT", "Interface/newui_btn.ozj", "logo.ozj",
          "Interface/broken.ozt"}},
        {"a part of the name in another case", {.search = "BTN"}, {"Interface/newui_btn.ozj", "Interface/newui_btn.OZT"}},
        {"no name matches", {.search = "nothing"}, {}},
        {"one kind", {.kind = ContainerKind::Ozj}, {"logo.ozj", "Interface/newui_btn.ozj"}},
        {"only problems", {.onlyProblems = true}, {"Interface/broken.ozt"}},
        {"by subfolder", {.sortBy = CatalogColumn::Subfolder},
         {"logo.ozj", "Interface/broken.ozt", "Interface/newui_btn.ozj", "Interface/newui_btn.OZT", "Item/Sword.ozb",
          "Item/deep/shield.OZP"}},
        {"by kind", {.sortBy = CatalogColumn::Kind},
         {"logo.ozj", "Interface/newui_btn.ozj", "Interface/broken.ozt", "Interface/newui_btn.OZT", "Item/Sword.ozb",
          "Item/deep/shield.OZP"}},
        {"by verdict, problems first", {.sortBy = CatalogColumn::Verdict, .descending = true},
         {"Interface/broken.ozt", "logo.ozj", "Interface/newui_btn.ozj", "Interface/newui_btn.OZT",
          "Item/deep/shield.OZP", "Item/Sword.ozb"}},
        {"by picture size", {.sortBy = CatalogColumn::Picture},
         {"Interface/broken.ozt", "Item/Sword.ozb", "Interface/newui_btn.OZT", "Interface/newui_btn.ozj",
          "Item/deep/shield.OZP", "logo.ozj"}},
    };
    // Kind order runs Ozj, Ozt, Ozb, Ozp. The Picture order follows width × height: 24, 108, 200,
    // 256, 256, 512, with the two entries of 256 in name order.
    for (const Row& row : table) EXPECT_EQ(Names(catalog, catalog.Select(row.view)), row.expected) << row.what;

    // By size: every step up or equal, and descending the reverse of it.
    for (const bool descending : {false, true}) {
        // File sizes depend on each encoder's output, so only the direction of the order is
        // checked, not the names.
        const std::vector<std::size_t> order = catalog.Select({.sortBy = CatalogColumn::Size, .descending = descending});
        ASSERT_EQ(order.size(), 6u);
        for (std::size_t i = 1; i < order.size(); ++i) {
            const auto before = catalog.Entries()[order[i - 1]].fileSize, after = catalog.Entries()[order[i]].fileSize;
            EXPECT_TRUE(descending ? before >= after : before <= after) << i;
        }
    }
}

TEST(TextureCatalog, CountsItsProgressAndStopsWhenCancelled) {
    TempFolder folder;
    // 30 containers spread over three subfolders, ten in each.
    for (int i = 0; i < 30; ++i) Put(folder / ("sub" + std::to_string(i % 3)) / ("t" + std::to_string(i) + ".ozt"), Ozt(8, 8));
    std::mutex lock;
    std::vector<std::size_t> seen;
    FolderWork counting;
    // The mutex guards `seen` in case progress is reported from several threads; sorting
    // afterwards removes any dependence on call order.
    counting.progress = [&](std::size_t done, std::size_t total) {
        const std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(total, 30u);
        seen.push_back(done);
    };
    EXPECT_EQ(TextureCatalog::Read(folder.path(), counting).Entries().size(), 30u);
    std::sort(seen.begin(), seen.end());
    // 31 reports: done runs from 0 to 30, each value exactly once.
    ASSERT_EQ(seen.size(), 31u);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);

    // The flag is already set when reading starts, so the catalog reports Cancelled and lists
    // nothing.
    std::atomic<bool> cancel{true};
    FolderWork cancelled;
    cancelled.cancel = &cancel;
    const TextureCatalog stopped = TextureCatalog::Read(folder.path(), cancelled);
    EXPECT_TRUE(stopped.Cancelled());
    EXPECT_TRUE(stopped.Entries().empty());

    // A folder that does not exist is a FileError, not an empty catalog.
    EXPECT_THROW(TextureCatalog::Read(folder / "missing"), FileError);
}

TEST(TextureCatalog, RefreshReadsAChangedContainerAgain) {
    TempFolder folder;
    // A 24-bit .ozt first gives an unsound entry. After the file is replaced by a 7 × 3 texture,
    // Refresh(0) must read that entry's bytes again.
    Put(folder / "a.ozt", Ozt24(5, 5));
    TextureCatalog catalog = TextureCatalog::Read(folder.path());
    ASSERT_EQ(catalog.Entries().size(), 1u);
    EXPECT_FALSE(catalog.Entries()[0].Sound());
    Put(folder / "a.ozt", Ozt(7, 3));
    catalog.Refresh(0);
    EXPECT_TRUE(catalog.Entries()[0].Sound());
    EXPECT_EQ(catalog.Entries()[0].facts.width, 7);
    EXPECT_EQ(catalog.Entries()[0].facts.height, 3);
}

TEST(TextureCatalog, FittingKeepsTheShapeAndWeighsColourByAlpha) {
    // 96 × 48, left half opaque, right half clear: 48 × 24.
    const BgraPicture fitted = FittedInto(HalfClear(96, 48, 77), 48);
    EXPECT_EQ(fitted.width, 48);
    EXPECT_EQ(fitted.height, 24);
    // Column 2 maps to opaque source columns and column 40 to source columns near 80, which are
    // clear; blue keeps the shade 77.
    EXPECT_EQ(fitted.row(3)[4 * 2 + 3], 255);
    EXPECT_EQ(fitted.row(3)[4 * 40 + 3], 0);
    EXPECT_EQ(fitted.row(3)[4 * 2 + 0], 77);

    // A pixel half covered by transparent ones keeps the opaque ones' colour.
    BgraPicture pair{2, 1, {10, 20, 30, 255, 200, 200, 200, 0}};
    // Averaging weighs colour by alpha, so the clear pixel adds nothing and the colour stays 10,
    // 20, 30. Alpha averages (255 + 0) / 2 = 127.5, stored as 128.
    const BgraPicture one = FittedInto(pair, 1);
    ASSERT_EQ(one.width, 1);
    EXPECT_EQ(one.bgra, (Bytes{10, 20, 30, 128}));

    // A flat colour stays flat; a small picture is kept as it is.
    BgraPicture flat{50, 30, Bytes(50 * 30 * 4)};
    for (std::size_t i = 0; i < flat.bgra.size(); i += 4) flat.bgra[i] = 9, flat.bgra[i + 1] = 99, flat.bgra[i + 2] = 199, flat.bgra[i + 3] = 255;
    // 50 × 30 fitted into 16 keeps the shape: 30 × 16 / 50 = 9.6, which becomes 10.
    const BgraPicture flatFitted = FittedInto(flat, 16);
    EXPECT_EQ(flatFitted.width, 16);
    EXPECT_EQ(flatFitted.height, 10);
    for (std::size_t i = 0; i < flatFitted.bgra.size(); i += 4)
        ASSERT_EQ((Bytes(flatFitted.bgra.begin() + i, flatFitted.bgra.begin() + i + 4)), (Bytes{9, 99, 199, 255})) << i;
    // A picture that already fits within 64 is returned unchanged, not enlarged.
    EXPECT_EQ(FittedInto(flat, 64).bgra, flat.bgra);
    // UsesAlpha is true when some pixel is not fully opaque; the flat picture has alpha 255
    // everywhere.
    EXPECT_TRUE(UsesAlpha(HalfClear(4, 4, 1)));
    EXPECT_FALSE(UsesAlpha(flat));
}

TEST(TextureCatalog, ThumbnailsAreMadeOnWorkersAsTheClientShowsThem) {
    const Client client;
    std::atomic<int> ready{0};
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> onCaller{false};
    // The callback counts finished thumbnails and records whether any finished on the test's own
    // thread, which the checks below forbid.
    ThumbnailMaker maker(16, [&] {
        if (std::this_thread::get_id() == caller) onCaller = true;
        ++ready;
    });
    const fs::path ozt = client / "Interface" / "newui_btn.OZT", broken = client / "Interface" / "broken.ozt";
    maker.Request(ozt, ContainerKind::Ozt);
    maker.Request(broken, ContainerKind::Ozt);
    maker.Request(ozt, ContainerKind::Ozt);  // asked again: made once
    const auto waitFor = [&](int count) {
        // Polls at most 1000 times 10 ms, about ten seconds, until enough thumbnails are ready and
        // none is pending.
        for (int i = 0; i < 1000 && (ready < count || maker.Pending() > 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    waitFor(2);
    EXPECT_EQ(ready, 2);
    EXPECT_FALSE(onCaller);
    const std::optional<ThumbnailMaker::Thumbnail> made = maker.Find(ozt);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->picture);
    // The thumbnail must equal what the client shows fitted into 16: 20 × 10 becomes 16 × 8.
    const BgraPicture expected = FittedInto(ShownByClient(ReadBytes(ozt), ContainerKind::Ozt), 16);
    EXPECT_EQ(made->picture->width, 16);
    EXPECT_EQ(made->picture->height, 8);
    EXPECT_EQ(made->picture->bgra, expected.bgra);
    // A container the client cannot show still gets an entry, with no picture and a failure naming
    // the 24-bit depth.
    const std::optional<ThumbnailMaker::Thumbnail> refused = maker.Find(broken);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->picture);
    EXPECT_NE(refused->failure.find("24-bit"), std::string::npos) << refused->failure;

    // The container changes: forgotten, it is made again from the new bytes.
    Put(ozt, Ozt(8, 8, 200));
    // Forget drops the stored thumbnail, so the next Request reads the new 8 × 8 bytes; 8 fits
    // within 16, so the width stays 8.
    maker.Forget(ozt);
    EXPECT_FALSE(maker.Find(ozt));
    maker.Request(ozt, ContainerKind::Ozt);
    // The third ready count is the remade thumbnail.
    waitFor(3);
    ASSERT_TRUE(maker.Find(ozt) && maker.Find(ozt)->picture);
    EXPECT_EQ(maker.Find(ozt)->picture->width, 8);
    // Clear removes every thumbnail, the refused one included.
    maker.Clear();
    EXPECT_FALSE(maker.Find(broken));
}

}  // namespace
}  // namespace quorvane
