#include "skin/SkinFile.h"

#include <cstring>
#include <stdexcept>

#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "platform/PropertyBag.h"

namespace quorvane {
namespace {

constexpr char kSignature[5] = {'S', 'K', 'I', 'N', '#'};
constexpr const char* kPictureProperty = "SkinPicture";

// One description of the record's layout serves reading and writing.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    template <class Integer>
    void Field(Integer& value) {
        std::uint64_t raw = 0;
        for (std::size_t i = 0; i < sizeof(Integer); ++i) raw |= std::uint64_t(bytes_[at_ + i]) << (8 * i);
        value = static_cast<Integer>(raw);
        at_ += sizeof(Integer);
    }
    template <std::size_t N>
    void Bytes(std::array<std::uint8_t, N>& value) {
        std::memcpy(value.data(), bytes_.data() + at_, N);
        at_ += N;
    }
    void Text(std::string& value, std::size_t size) {
        value.assign(reinterpret_cast<const char*>(bytes_.data() + at_), size);
        at_ += size;
    }
    std::size_t position() const { return at_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

class Writer {
public:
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

bool Fits(const SkinRect& r, const DibBitmap& picture) {
    return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 &&
           std::int64_t(r.x) + r.width <= picture.width() && std::int64_t(r.y) + r.height <= picture.height();
}

bool LayoutFits(SkinRecord& record, const DibBitmap& picture) {
    bool fits = true;
    auto check = [&](const SkinRect& r) { fits = fits && Fits(r, picture); };
    for (FrameSet* set : {&record.frameActive, &record.frameInactive})
        for (FrameGroup* group : {&set->left, &set->top, &set->right, &set->bottom})
            check(group->first), check(group->middle), check(group->last);
    for (const CaptionButtonSkin& button : record.buttons)
        for (const SkinRect& state : button.states) check(state);
    for (FrameGroup* group : {&record.menuBar, &record.menuItemHot, &record.menuItemPressed})
        check(group->first), check(group->middle), check(group->last);
    check(record.clientTile);
    // A tile is all zero (none) or has an area: tiling by nothing never ends.
    fits = fits && (record.clientTile.empty() || (record.clientTile.width > 0 && record.clientTile.height > 0));
    // Sizes on screen: the icon, the caption box and the minimum size.
    fits = fits && record.iconBox.width >= 0 && record.iconBox.width <= 256 && record.iconBox.height >= 0 &&
           record.captionHeight >= 0 && record.captionHeight <= 4096 && record.minTrackWidth >= 0 &&
           record.minTrackWidth <= 65535 && record.minTrackHeight >= 0 && record.minTrackHeight <= 65535;
    return fits;
}

}  // namespace

SkinParseResult ParseSkinFile(std::span<const std::uint8_t> file) {
    SkinParseResult result;
    if (file.size() < kSkinPictureOffset) {
        result.error = SkinLoadError::TooShort;
        return result;
    }
    if (std::memcmp(file.data(), kSignature, 5) != 0) {
        result.error = SkinLoadError::BadSignature;
        return result;
    }
    Skin& skin = result.skin;
    std::memcpy(skin.header.signature.data(), file.data(), 5);
    Reader header(file.subspan(5, 6));
    header.Field(skin.header.value1), header.Field(skin.header.value2), header.Field(skin.header.value3);
    Reader record(file.subspan(kSkinHeaderSize, kSkinRecordSize));
    Visit(record, skin.record);

    try {
        PropertyBag bag;
        bag.SetContents(file.subspan(kSkinPictureOffset));
        const auto picture = bag.ReadPicture(kPictureProperty);
        if (!picture) throw PictureError("no skin picture");
        skin.picture = DecodePicture(*picture);
    } catch (const std::exception&) {  // PropertyBagError, PictureError
        result.error = SkinLoadError::BadPicture;
        return result;
    }
    if (!LayoutFits(skin.record, skin.picture)) result.error = SkinLoadError::BadLayout;
    return result;
}

std::vector<std::uint8_t> WriteSkinFile(const Skin& skin) {
    Writer out;
    out.bytes.assign(std::begin(kSignature), std::end(kSignature));
    SkinHeader header = skin.header;
    out.Field(header.value1), out.Field(header.value2), out.Field(header.value3);
    SkinRecord record = skin.record;
    Visit(out, record);
    if (out.position() != kSkinPictureOffset) throw std::logic_error("skin record layout is not 1523 bytes");
    PropertyBag bag;
    const BmpFile picture = WriteBmp24(skin.picture);
    bag.WritePicture(kPictureProperty, picture);
    const std::vector<std::uint8_t> block = bag.Contents();
    out.bytes.insert(out.bytes.end(), block.begin(), block.end());
    return out.bytes;
}

}  // namespace quorvane
