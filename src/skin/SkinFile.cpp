/*
 * Reads and writes skin files: a five-byte signature, three header fields, a fixed-size record of
 * rectangles, colours, fonts and texts stored little-endian, and a property bag holding the skin
 * picture. One templated Visit walks the record for both Reader and Writer, so both follow the
 * same field order and widths. Parsing checks the size and signature, decodes the picture with its
 * size checked before and after decoding, and then checks every piece and coordinate, returning
 * the first problem found as the reason. Writing always stores the picture as a 24-bit BMP,
 * whatever format it was read from.
 */
#include "skin/SkinFile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "imaging/BmpFormat.h"
#include "imaging/clsImage.h"
#include "platform/NumberedError.h"
#include "imaging/PictureLoader.h"
#include "platform/ByteReader.h"
#include "platform/PropertyBag.h"

namespace quorvane {
namespace {

constexpr char kSignature[5] = {'S', 'K', 'I', 'N', '#'};
constexpr const char* kPictureProperty = "SkinPicture";

void CheckSkinPictureSize(std::int64_t width, std::int64_t height) {
    if (width > kMaximumSkinPictureSide || height > kMaximumSkinPictureSide)
        throw PictureError("it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
                           std::to_string(kMaximumSkinPictureSide) + " a side");
}

// A layout that reads past its bytes is a fault of this file, not of the skin.
std::out_of_range PastTheRecord() { return std::out_of_range("skin file: the layout reads past its bytes"); }

// One description of the record's layout serves reading and writing.
class Reader {
public:
    // The ByteReader is handed PastTheRecord for reads that run past the span.
    explicit Reader(std::span<const std::uint8_t> bytes) : in_(bytes, PastTheRecord) {}
    template <class Integer>
    void Field(Integer& value) {
        // Little-endian: byte i is shifted left by 8·i, so bytes 34 12 read into a 16-bit field
        // give 0x1234. Signed fields come out of the truncating cast, so FF FF FF FF read into an
        // int32_t gives -1.
        std::uint64_t raw = 0;
        const auto bytes = Take(sizeof(Integer));
        for (std::size_t i = 0; i < sizeof(Integer); ++i) raw |= std::uint64_t(bytes[i]) << (8 * i);
        value = static_cast<Integer>(raw);
    }
    template <std::size_t N>
    void Bytes(std::array<std::uint8_t, N>& value) {
        const auto bytes = Take(N);
        std::copy(bytes.begin(), bytes.end(), value.begin());
    }
    void Text(std::string& value, std::size_t size) {
        const auto bytes = Take(size);
        // All `size` bytes are kept, including any zero padding the writer added.
        value.assign(bytes.begin(), bytes.end());
    }
    std::size_t position() const { return at_; }

private:
    std::span<const std::uint8_t> Take(std::size_t count) {
        const auto bytes = in_.Bytes(at_, count);
        // The position advances only after the span has been returned.
        at_ += count;
        return bytes;
    }

    ByteReader<decltype(&PastTheRecord)> in_;
    std::size_t at_ = 0;
};

class Writer {
public:
    // Takes a non-const reference only so that the same Visit functions fit both archives; this is
    // why WriteSkinFile copies the header and record into locals.
    template <class Integer>
    void Field(Integer& value) {
        const auto raw = static_cast<std::uint64_t>(value);
        for (std::size_t i = 0; i < sizeof(Integer); ++i) bytes.push_back(static_cast<std::uint8_t>(raw >> (8 * i)));
    }
    template <std::size_t N>
    void Bytes(std::array<std::uint8_t, N>& value) {
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
    void Text(std::string& value, std::size_t size) {
        // Always emits exactly `size` bytes: a shorter string is padded with zeros and a longer
        // one is cut, so the record keeps its fixed length.
        for (std::size_t i = 0; i < size; ++i) bytes.push_back(i < value.size() ? std::uint8_t(value[i]) : 0);
    }
    std::size_t position() const { return bytes.size(); }
    std::vector<std::uint8_t> bytes;
};

template <class Archive>
void Visit(Archive& a, SkinRect& r) {
    a.Field(r.x), a.Field(r.y), a.Field(r.width), a.Field(r.height);
}
template <class Archive>
void Visit(Archive& a, FrameGroup& g) {
    Visit(a, g.first), Visit(a, g.middle), Visit(a, g.last);
}
template <class Archive>
void Visit(Archive& a, FrameSet& f) {
    Visit(a, f.left), Visit(a, f.top), Visit(a, f.right), Visit(a, f.bottom);
}

// The order of the calls is the file's byte order, and reserved fields are read and written back
// so that no bytes shift.
template <class Archive>
void Visit(Archive& a, SkinRecord& r) {
    Visit(a, r.frameActive);    // 11
    Visit(a, r.frameInactive);  // 203
    for (CaptionButtonSkin& button : r.buttons) {  // 395
        for (SkinRect& state : button.states) Visit(a, state);
        a.Field(button.offsetX), a.Field(button.offsetY);
    }
    a.Field(r.captionLeft), a.Field(r.captionTop), a.Field(r.captionRightMargin), a.Field(r.captionHeight);  // 683
    a.Field(r.captionColourActive), a.Field(r.captionColourInactive);  // 699
    a.Bytes(r.captionFont.bytes);                                       // 707
    a.Field(r.captionFormat);                                           // 768
    a.Field(r.reserved772);
    Visit(a, r.iconBox);  // 774
    a.Field(r.reserved790);
    Visit(a, r.menuBar), Visit(a, r.menuItemHot), Visit(a, r.menuItemPressed);  // 791
    a.Field(r.menuTextColour), a.Field(r.menuHotTextColour), a.Field(r.menuPressedTextColour),
        a.Field(r.menuDisabledTextColour);  // 935
    a.Bytes(r.menuFont.bytes);              // 951
    a.Field(r.reserved1012);
    a.Field(r.menuBackColour);  // 1016
    a.Field(r.dropShadow);      // 1020
    a.Field(r.minTrackWidth), a.Field(r.minTrackHeight);  // 1022
    Visit(a, r.clientTile);                               // 1030
    a.Field(r.clientBackColour);                          // 1046
    a.Field(r.reserved1050);
    a.Text(r.infoText1, 40), a.Text(r.infoText2, 40), a.Text(r.infoText3, 400);  // 1054
}

// The sums are taken in 64 bits: with x = 2147483000 and width = 1000 the sum would overflow an
// int32, but in 64 bits it simply exceeds the picture and fails.
bool Fits(const SkinRect& r, const DibBitmap& picture) {
    return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 &&
           std::int64_t(r.x) + r.width <= picture.width() && std::int64_t(r.y) + r.height <= picture.height();
}

std::string Describe(const SkinRect& r) {
    return std::to_string(r.width) + " x " + std::to_string(r.height) + " at (" + std::to_string(r.x) + ", " +
           std::to_string(r.y) + ")";
}

// Why the record cannot be drawn with this picture, or "" when it can.
std::string LayoutProblem(const SkinRecord& record, const DibBitmap& picture) {
    // Only the first problem found is kept; each later check returns at once when one is already
    // set, so the order of the checks decides which is reported.
    std::string problem;
    auto piece = [&](const SkinRect& r, const char* name, std::int32_t maximumSide = kMaximumSkinPictureSide) {
        if (!problem.empty()) return;
        if (!Fits(r, picture))
            problem = std::string(name) + " (" + Describe(r) + ") lies outside the skin picture";
        else if (r.width > maximumSide || r.height > maximumSide)
            problem = std::string(name) + " is " + std::to_string(r.width) + " x " + std::to_string(r.height) +
                      " pixels; at most " + std::to_string(maximumSide) + " a side";
    };
    static const char* const kGroupNames[] = {"left", "top", "right", "bottom"};
    for (const FrameSet* set : {&record.frameActive, &record.frameInactive}) {
        const FrameGroup* groups[] = {&set->left, &set->top, &set->right, &set->bottom};
        for (int g = 0; g < 4; ++g) {
            const std::string name = std::string("a frame's ") + kGroupNames[g] + " ";
            piece(groups[g]->first, (name + "first piece").c_str());
            // Middle pieces are held to the smaller tile limit, while first and last pieces may be
            // as large as the picture.
            piece(groups[g]->middle, (name + "middle piece").c_str(), kMaximumTileSide);
            piece(groups[g]->last, (name + "last piece").c_str());
        }
    }
    static const char* const kButtonNames[] = {"the minimize button", "the maximize button", "the restore button",
                                               "the close button"};
    for (int b = 0; b < 4; ++b)
        for (const SkinRect& state : record.buttons[b].states) piece(state, kButtonNames[b], kMaximumButtonSide);
    const FrameGroup* menuGroups[] = {&record.menuBar, &record.menuItemHot, &record.menuItemPressed};
    for (const FrameGroup* group : menuGroups) {
        piece(group->first, "a menu piece");
        // Only the menu bar's middle piece gets the tile limit; the hot and pressed items' middle
        // pieces may be as large as the picture.
        piece(group->middle, "a menu middle piece", group == &record.menuBar ? kMaximumTileSide : kMaximumSkinPictureSide);
        piece(group->last, "a menu piece");
    }
    piece(record.clientTile, "the client tile", kMaximumTileSide);
    for (const FrameSet* set : {&record.frameActive, &record.frameInactive}) {
        // Left and right sides are measured by their middle piece's width, top and bottom by its
        // height.
        const std::int32_t thickness[] = {set->left.middle.width, set->top.middle.height, set->right.middle.width,
                                          set->bottom.middle.height};
        for (int g = 0; g < 4 && problem.empty(); ++g)
            if (thickness[g] > kMaximumFrameThickness)
                problem = std::string("the frame's ") + kGroupNames[g] + " side is " + std::to_string(thickness[g]) +
                          " pixels thick; at most " + std::to_string(kMaximumFrameThickness);
    }
    if (!problem.empty()) return problem;
    // A tile is all zero (none) or has an area: tiling by nothing never ends.
    if (!record.clientTile.empty() && (record.clientTile.width <= 0 || record.clientTile.height <= 0))
        return "the client tile has no area";

    // A value passes when it lies between `minimum` and kMaximumSkinCoordinate; positions may be
    // negative down to -kMaximumSkinCoordinate, while sizes must be 0 or more.
    auto coordinate = [&](std::int32_t value, const char* name, std::int32_t minimum) {
        if (problem.empty() && (value < minimum || value > kMaximumSkinCoordinate))
            problem = std::string(name) + " is " + std::to_string(value) + "; it must lie between " +
                      std::to_string(minimum) + " and " + std::to_string(kMaximumSkinCoordinate);
    };
    constexpr std::int32_t kAnywhere = -kMaximumSkinCoordinate, kSize = 0;
    coordinate(record.captionLeft, "the caption box's left edge", kAnywhere);
    coordinate(record.captionTop, "the caption box's top edge", kAnywhere);
    coordinate(record.captionRightMargin, "the caption box's right margin", kAnywhere);
    coordinate(record.captionHeight, "the caption box's height", kSize);
    coordinate(record.iconBox.x, "the icon box's left edge", kAnywhere);
    coordinate(record.iconBox.y, "the icon box's top edge", kAnywhere);
    coordinate(record.iconBox.width, "the icon box's width", kSize);
    coordinate(record.iconBox.height, "the icon box's height", kSize);
    for (int b = 0; b < 4; ++b) {
        coordinate(record.buttons[b].offsetX, (std::string(kButtonNames[b]) + "'s offset from the right").c_str(),
                   kAnywhere);
        coordinate(record.buttons[b].offsetY, (std::string(kButtonNames[b]) + "'s offset from the top").c_str(),
                   kAnywhere);
    }
    coordinate(record.minTrackWidth, "the minimum width", kSize);
    coordinate(record.minTrackHeight, "the minimum height", kSize);
    // The icon is copied at its box's width as its size.
    if (problem.empty() && record.iconBox.width > 256)
        problem = "the icon box is " + std::to_string(record.iconBox.width) + " pixels wide; icons are at most 256";
    return problem;
}

}  // namespace

SkinParseResult ParseSkinFile(std::span<const std::uint8_t> file) {
    SkinParseResult result;
    // Checked before anything else, so the five-byte signature compare and the header and record
    // spans stay within the file.
    if (file.size() < kSkinPictureOffset) {
        result.error = SkinLoadError::TooShort;
        result.reason = "the file is " + std::to_string(file.size()) + " bytes long, shorter than a skin's " +
                        std::to_string(kSkinPictureOffset) + "-byte header and record";
        return result;
    }
    if (file.size() > kMaximumSkinFileSize) {
        result.error = SkinLoadError::TooLarge;
        result.reason = "the file is " + std::to_string(file.size()) + " bytes long; a skin is at most " +
                        std::to_string(kMaximumSkinFileSize);
        return result;
    }
    if (std::memcmp(file.data(), kSignature, 5) != 0) {
        result.error = SkinLoadError::BadSignature;
        result.reason = "the file does not start with \"SKIN#\"";
        return result;
    }
    Skin& skin = result.skin;
    std::memcpy(skin.header.signature.data(), file.data(), 5);
    // The header fields follow the signature directly and are read from the six bytes that come
    // after it.
    Reader header(file.subspan(5, 6));
    header.Field(skin.header.value1), header.Field(skin.header.value2), header.Field(skin.header.value3);
    Reader record(file.subspan(kSkinHeaderSize, kSkinRecordSize));
    // The record is filled in before the picture is read, so a result that fails on its picture
    // still carries the parsed record.
    Visit(record, skin.record);

    try {
        PropertyBag bag;
        bag.SetContents(file.subspan(kSkinPictureOffset));
        const auto picture = bag.ReadPicture(kPictureProperty);
        if (!picture) throw PictureError("the skin has no picture (\"SkinPicture\")");
        // Refused by its header, before its pixels are decoded. The size of
        // every format the decoders know lies in its first bytes (a JPEG's
        // frame header after long metadata may not: that picture is
        // measured once decoded).
        clsImage header;
        try {
            // Reads at most the first 64 KiB, so only the header is inspected and the full picture
            // is not decoded for this step.
            header.ReadImageInfo(std::span<const std::uint8_t>(*picture).first(std::min<std::size_t>(picture->size(), 65536)));
        } catch (const NumberedError&) {
            // Too short for the header reader: the decoder says what is wrong.
        }
        // An unknown format skips this early check; the check after decoding still applies.
        if (header.ImageType() != clsImage::kUnknown) CheckSkinPictureSize(header.Width(), header.Height());
        skin.picture = DecodePicture(*picture);
        CheckSkinPictureSize(skin.picture.width(), skin.picture.height());
    } catch (const std::exception& error) {  // PropertyBagError, PictureError, NumberedError
        result.error = SkinLoadError::BadPicture;
        result.reason = std::string("the skin picture cannot be used: ") + error.what();
        return result;
    }
    // An empty reason means the skin can be used, and its error is left as it was set when the
    // result was made.
    result.reason = LayoutProblem(skin.record, skin.picture);
    if (!result.reason.empty()) result.error = SkinLoadError::BadLayout;
    return result;
}

std::vector<std::uint8_t> WriteSkinFile(const Skin& skin) {
    Writer out;
    out.bytes.assign(std::begin(kSignature), std::end(kSignature));
    SkinHeader header = skin.header;
    out.Field(header.value1), out.Field(header.value2), out.Field(header.value3);
    SkinRecord record = skin.record;
    Visit(out, record);
    // Confirms that the bytes written so far, signature, header and record, end exactly where a
    // reader expects the picture's property bag to begin.
    if (out.position() != kSkinPictureOffset) throw std::logic_error("skin record layout is not 1523 bytes");
    PropertyBag bag;
    // The picture is re-encoded, not copied from the file it came from, so a skin read from a JPEG
    // is written back as a BMP.
    const BmpFile picture = WriteBmp24(skin.picture);
    bag.WritePicture(kPictureProperty, picture);
    const std::vector<std::uint8_t> block = bag.Contents();
    out.bytes.insert(out.bytes.end(), block.begin(), block.end());
    return out.bytes;
}

}  // namespace quorvane
