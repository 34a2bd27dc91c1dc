/*
 * Tests the skin file writer and reader: WriteSkinFile lays out a Skin's record at fixed byte
 * offsets after a "SKIN#" signature and places the picture from kSkinPictureOffset on, and
 * ParseSkinFile turns those bytes back into a Skin or into a SkinLoadError with a readable reason.
 * SampleSkin builds one small valid skin, and each test starts from it and changes one thing to
 * probe one rule. The tests cover the round trip of every field, each kind of damaged file, the
 * bounds on window places and sizes that keep hit-testing sums from overflowing, a set of hostile
 * skins, and the limits on file, picture and button size.
 */
#include "skin/SkinFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <map>

#include "platform/PropertyBag.h"
#include "skin/FrameGeometry.h"
#include "support/HostileSkins.h"

namespace quorvane {
namespace {

// A 64 x 32 picture that every piece below fits inside: the top pieces reach column 32 and the
// button states reach column 64 and row 32.
Skin SampleSkin() {
    Skin skin;
    skin.picture = DibBitmap(64, 32, 24);
    skin.picture.SetPixel(0, 0, {255, 0, 255});  // the transparent key
    SkinRecord& r = skin.record;
    // Three top pieces, each 24 rows high, lying side by side from column 0 to column 32.
    r.frameActive.top = {{0, 0, 8, 24}, {8, 0, 16, 24}, {24, 0, 8, 24}};
    r.frameActive.left.middle = {0, 24, 4, 4};
    // Four 16 x 16 states in a two-by-two grid filling the picture's right half.
    r.buttons[3].states = {SkinRect{32, 0, 16, 16}, {48, 0, 16, 16}, {32, 16, 16, 16}, {48, 16, 16, 16}};
    r.buttons[3].offsetX = 22;
    r.buttons[3].offsetY = 4;
    r.captionColourActive = 0x00FFFFFF;
    r.captionFont.bytes[0] = 0xF5;  // height −11
    std::memcpy(&r.captionFont.bytes[28], "Tahoma", 6);
    r.captionFormat = 0x24;
    r.menuBackColour = 0x202020;
    r.dropShadow = 1;
    r.minTrackWidth = 200;
    r.minTrackHeight = 120;
    r.clientBackColour = 0x303030;
    r.infoText1 = "Deluxe";
    return skin;
}

TEST(SkinFile, RoundTripKeepsEveryFieldAtItsOffset) {
    const std::vector<std::uint8_t> file = WriteSkinFile(SampleSkin());
    ASSERT_GT(file.size(), kSkinPictureOffset);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 5), "SKIN#");
    // Reads go through memcpy because many of these offsets are odd, where a direct int32 pointer
    // would be misaligned.
    auto at32 = [&](std::size_t offset) {
        std::int32_t v;
        std::memcpy(&v, &file[offset], 4);
        return v;
    };
    // Button blocks start at 395 and are 72 bytes each; the close button is block 3, and offset x
    // follows its four 16-byte state rectangles, so 395 + 216 + 64 = 675.
    EXPECT_EQ(at32(395 + 72 * 3 + 64), 22);  // close button offset x
    EXPECT_EQ(at32(699), 0x00FFFFFF);        // caption colour, active
    EXPECT_EQ(file[707], 0xF5);              // caption font height
    EXPECT_EQ(at32(768), 0x24);              // caption format
    EXPECT_EQ(at32(1016), 0x202020);         // menu back colour
    // The drop shadow is stored as a single byte, unlike the four-byte fields around it.
    EXPECT_EQ(file[1020], 1);                // drop shadow
    EXPECT_EQ(at32(1022), 200);              // minimum width
    EXPECT_EQ(at32(1046), 0x303030);         // client colour
    // The info text is stored as raw characters, with no length prefix read here.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[1054]), 6), "Deluxe");

    const SkinParseResult parsed = ParseSkinFile(file);
    ASSERT_EQ(parsed.error, SkinLoadError::None);
    EXPECT_EQ(parsed.skin.record.buttons[3].states[2], (SkinRect{32, 16, 16, 16}));
    EXPECT_EQ(parsed.skin.record.minTrackHeight, 120);
    EXPECT_EQ(parsed.skin.picture.width(), 64);
    // The pixel comes back exactly, so the picture round trips without loss.
    EXPECT_EQ(parsed.skin.picture.PixelAt(0, 0), (Rgb{255, 0, 255}));
}

TEST(SkinFile, DamagedFilesAreRefusedWithTheRightReason) {
    const std::vector<std::uint8_t> good = WriteSkinFile(SampleSkin());

    std::vector<std::uint8_t> lowerCase = good;
    // Only the first two letters change, so a case-insensitive signature check would wrongly
    // accept this file.
    lowerCase[0] = 's', lowerCase[1] = 'k';
    // The record is intact, but the picture block after it is empty.
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + kSkinPictureOffset);
    // 1000 bytes end before fields the record still needs, such as the client colour at 1046.
    std::vector<std::uint8_t> tooShort(good.begin(), good.begin() + 1000);
    std::vector<std::uint8_t> pieceOutside = good;
    const std::int32_t far = 1000;
    // An x of 1000 lies far outside the 64-column picture.
    std::memcpy(&pieceOutside[11 + 48 + 16], &far, 4);  // top middle piece's x
    std::vector<std::uint8_t> negativeSize = good;
    const std::int32_t negative = -5;
    std::memcpy(&negativeSize[1030 + 8], &negative, 4);  // client tile width
    // A well-formed property bag follows the record, but it holds only an unrelated "Something"
    // entry.
    std::vector<std::uint8_t> noPicture = headerOnly;
    PropertyBag other;
    other.WriteInteger("Something", 1);
    const auto bag = other.Contents();
    noPicture.insert(noPicture.end(), bag.begin(), bag.end());
    // Dropping the last 10 bytes cuts into the picture data.
    std::vector<std::uint8_t> truncatedBag(good.begin(), good.end() - 10);
    Skin flatTileSkin = SampleSkin();
    flatTileSkin.record.clientTile = {4, 4, 0, 8};  // not "none", yet nothing to tile with
    const std::vector<std::uint8_t> flatTile = WriteSkinFile(flatTileSkin);

    // Each case holds its file by reference; the vectors are locals that outlive the table.
    const struct {
        const char* what;
        const std::vector<std::uint8_t>& file;
        SkinLoadError error;
    } cases[] = {
        {"lower-case signature", lowerCase, SkinLoadError::BadSignature},
        {"empty picture block", headerOnly, SkinLoadError::BadPicture},
        {"shorter than the record", tooShort, SkinLoadError::TooShort},
        {"piece outside the picture", pieceOutside, SkinLoadError::BadLayout},
        {"negative tile size", negativeSize, SkinLoadError::BadLayout},
        {"client tile without width", flatTile, SkinLoadError::BadLayout},
        {"no SkinPicture", noPicture, SkinLoadError::BadPicture},
        {"truncated picture", truncatedBag, SkinLoadError::BadPicture},
    };
    // Streaming c.what names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(ParseSkinFile(c.file).error, c.error) << c.what;
}

// Places and sizes on the window are bounded, so that no sum of two of them
// (the icon box's bottom in hit testing, a button's place from the right
// edge, the caption box) overflows; up to the bound a skin is accepted.
TEST(SkinFile, PlacesAndSizesOnTheWindowAreBounded) {
    using Change = std::function<void(SkinRecord&, std::int32_t)>;
    // Every field refuses values above kMaximumSkinCoordinate; lowest is 0 for heights and the
    // minimum width, and minus the bound for places and offsets.
    const struct {
        const char* field;
        Change change;
        std::int32_t lowest;  // the least value accepted
    } fields[] = {
        {"icon box", [](SkinRecord& r, std::int32_t v) { r.iconBox.y = v; }, -kMaximumSkinCoordinate},
        {"icon box", [](SkinRecord& r, std::int32_t v) { r.iconBox.height = v; }, 0},
        {"icon box", [](SkinRecord& r, std::int32_t v) { r.iconBox.x = v; }, -kMaximumSkinCoordinate},
        {"close button", [](SkinRecord& r, std::int32_t v) { r.buttons[3].offsetX = v; }, -kMaximumSkinCoordinate},
        {"minimize button", [](SkinRecord& r, std::int32_t v) { r.buttons[0].offsetY = v; }, -kMaximumSkinCoordinate},
        {"caption box", [](SkinRecord& r, std::int32_t v) { r.captionLeft = v; }, -kMaximumSkinCoordinate},
        {"caption box", [](SkinRecord& r, std::int32_t v) { r.captionRightMargin = v; }, -kMaximumSkinCoordinate},
        {"caption box", [](SkinRecord& r, std::int32_t v) { r.captionHeight = v; }, 0},
        {"minimum width", [](SkinRecord& r, std::int32_t v) { r.minTrackWidth = v; }, 0},
    };
    for (const auto& f : fields) {
        // Refused values are both int32 extremes and the values just past each bound, so refusals
        // at the edges are checked, not only the far ends.
        for (const std::int32_t refused : {INT_MAX, kMaximumSkinCoordinate + 1, f.lowest - 1, INT_MIN}) {
            Skin skin = SampleSkin();
            f.change(skin.record, refused);
            const SkinParseResult parsed = ParseSkinFile(WriteSkinFile(skin));
            EXPECT_EQ(parsed.error, SkinLoadError::BadLayout) << f.field << " " << refused;
            // The reason names the field's group, so all three caption fields must mention
            // "caption box".
            EXPECT_NE(parsed.reason.find(f.field), std::string::npos) << parsed.reason;
        }
        for (const std::int32_t accepted : {kMaximumSkinCoordinate, f.lowest}) {
            Skin skin = SampleSkin();
            f.change(skin.record, accepted);
            const SkinParseResult parsed = ParseSkinFile(WriteSkinFile(skin));
            ASSERT_EQ(parsed.error, SkinLoadError::None) << f.field << " " << accepted << ": " << parsed.reason;
            // Hit testing at the bounds (an overflow here is caught by the sanitizers' build).
            const int W = 2 * kMaximumSkinCoordinate, H = 2 * kMaximumSkinCoordinate;
            for (int y : {0, kMaximumSkinCoordinate - 1, H - 1})
                for (int x : {0, kMaximumSkinCoordinate - 1, W - 1})
                    HitTestFrame(parsed.skin.record, x, y, W, H, true, true, 2);
        }
    }
    // At the bound the icon box's bottom edge is still a plain number.
    Skin skin = SampleSkin();
    // The box runs from row kMaximumSkinCoordinate to row 2 * kMaximumSkinCoordinate, and its
    // bottom is a sum of two bounded values.
    skin.record.iconBox = SkinRect{0, kMaximumSkinCoordinate, 16, kMaximumSkinCoordinate};
    const SkinParseResult parsed = ParseSkinFile(WriteSkinFile(skin));
    ASSERT_EQ(parsed.error, SkinLoadError::None) << parsed.reason;
    // The point lies in the box's last row and within its 16 columns, so the hit lands on the
    // system menu.
    EXPECT_EQ(HitTestFrame(parsed.skin.record, 4, 2 * kMaximumSkinCoordinate - 1, 40000, 70000, true, false, 2),
              kHitSysMenu);
}

// Each hostile skin is refused with its reason, or accepted within the
// bounds that keep loading and painting it cheap (its times are the skin
// benchmark's).
TEST(SkinFile, HostileSkinsAreRefusedOrBounded) {
    // Maps each hostile skin that must be refused to text its reason must contain; any skin not
    // listed here must load.
    const std::map<std::string, std::string> refusedFor = {
        {"checkerboard-close-button", "bytes long"},  // a 4000 x 4000 picture: refused before it is read
        {"alternating-frame-pieces", "thick"},
        {"huge-client-tile", "bytes long"},
        {"huge-border-pieces", "bytes long"},
        {"overflow-icon-box", "icon box"},
        {"overflow-offsets", "caption box"},
    };
    for (const HostileSkin& hostile : MakeHostileSkins(SampleSkin())) {
        const std::vector<std::uint8_t> file = WriteSkinFile(hostile.skin);
        const SkinParseResult parsed = ParseSkinFile(file);
        const auto refused = refusedFor.find(hostile.name);
        if (refused != refusedFor.end()) {
            EXPECT_NE(parsed.error, SkinLoadError::None) << hostile.name;
            EXPECT_NE(parsed.reason.find(refused->second), std::string::npos) << hostile.name << ": " << parsed.reason;
            // Refused skins skip the cost checks, which only apply to skins that load.
            continue;
        }
        ASSERT_EQ(parsed.error, SkinLoadError::None) << hostile.name << ": " << parsed.reason;
        EXPECT_LE(file.size(), kMaximumSkinFileSize) << hostile.name;
        const PieceRuns runs = FramePieceRuns(parsed.skin);
        std::size_t total = 0;
        for (const auto& piece : runs) total += piece.size();
        // The summed length of all frame piece runs must stay within the cap the test sets.
        EXPECT_LE(total, 16384u) << hostile.name;
        const std::size_t shape = WindowShapeSize(parsed.skin.record.frameActive, runs, 1000, 700);
        // The shape built for a 1000 x 700 window never holds more than WindowShapeSize predicted
        // for it.
        EXPECT_EQ(WindowShape(parsed.skin.record.frameActive, runs, 1000, 700).size() <= shape, true) << hostile.name;
    }
}

TEST(SkinFile, FilesAndPicturesBeyondTheBoundsAreRefusedWithTheirSize) {
    std::vector<std::uint8_t> huge = WriteSkinFile(SampleSkin());
    // One byte past the limit; the added bytes are zeros, and the size alone causes the refusal.
    huge.resize(kMaximumSkinFileSize + 1);
    SkinParseResult parsed = ParseSkinFile(huge);
    EXPECT_EQ(parsed.error, SkinLoadError::TooLarge);
    // The reason quotes the actual byte count.
    EXPECT_NE(parsed.reason.find(std::to_string(kMaximumSkinFileSize + 1)), std::string::npos) << parsed.reason;

    Skin wide = SampleSkin();
    // One pixel wider than the largest allowed side; the reason gives both width and height.
    wide.picture = DibBitmap(kMaximumSkinPictureSide + 1, 2, 24);
    parsed = ParseSkinFile(WriteSkinFile(wide));
    EXPECT_EQ(parsed.error, SkinLoadError::BadPicture);
    EXPECT_NE(parsed.reason.find(std::to_string(kMaximumSkinPictureSide + 1) + " x 2"), std::string::npos) << parsed.reason;

    Skin bigButton = SampleSkin();
    bigButton.picture = DibBitmap(kMaximumButtonSide + 1, kMaximumButtonSide + 1, 24);
    // The frame is cleared, leaving the oversized close button as the only piece to measure.
    bigButton.record.frameActive = FrameSet{};
    bigButton.record.buttons[3].states[0] = SkinRect{0, 0, kMaximumButtonSide + 1, 4};
    parsed = ParseSkinFile(WriteSkinFile(bigButton));
    EXPECT_EQ(parsed.error, SkinLoadError::BadLayout);
    // The width is 65, one past kMaximumButtonSide, while the height of 4 is within it.
    EXPECT_NE(parsed.reason.find("the close button is 65 x 4"), std::string::npos) << parsed.reason;
}

}  // namespace
}  // namespace quorvane
