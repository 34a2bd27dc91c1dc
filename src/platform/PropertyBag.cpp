/*
 * Keeps named, typed values in a vector in first-write order and converts them to and from the
 * binary layout. The typed Write methods encode each value as little-endian bytes and pass it to
 * Write, which replaces any entry whose name matches regardless of case. The typed Read methods go
 * through Find and decode the bytes, falling back to a default or nullopt. Contents writes the
 * entries out in order; SetContents parses them back with Cursor, checking each entry's type and
 * length before it replaces the whole bag.
 */
#include "platform/PropertyBag.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/ByteReader.h"

namespace quorvane {
namespace {

constexpr char kMagic[4] = {'Q', 'V', 'P', 'B'};  // Kept: stored in skin files and saved settings
// The value length a Font entry must have, checked by both WriteFont and SetContents.
constexpr std::size_t kFontRecordSize = 61;

// Each byte is compared as unsigned char through std::tolower, which keeps bytes above 127 out of
// the negative values tolower does not accept.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Lowest byte first: 0x01020304 becomes 04 03 02 01.
std::vector<std::uint8_t> Le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Gives 0 when fewer than four bytes are present, which an Integer or Colour entry never has.
std::uint32_t ReadLe32(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() < 4 ? 0
                            : std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                  std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
}

PropertyBagError Truncated() { return PropertyBagError("property bag is truncated"); }

// Reads the serialization front to back.
class Cursor {
public:
    // Reads go through ByteReader, which is built with Truncated; each read advances at_ by the
    // count it took.
    explicit Cursor(std::span<const std::uint8_t> bytes) : in_(bytes, Truncated) {}
    std::span<const std::uint8_t> Take(std::size_t count) {
        const auto piece = in_.Bytes(at_, count);
        at_ += count;
        return piece;
    }
    std::uint32_t U32() {
        const std::uint32_t value = in_.Le32(at_);
        at_ += 4;
        return value;
    }
    std::uint16_t U16() {
        const std::uint16_t value = in_.Le16(at_);
        at_ += 2;
        return value;
    }
    // True only when every byte has been consumed; SetContents uses it to reject trailing data.
    bool AtEnd() const { return at_ == in_.size(); }

private:
    ByteReader<decltype(&Truncated)> in_;
    std::size_t at_ = 0;
};

}  // namespace

void PropertyBag::Write(std::string_view name, Type type, std::vector<std::uint8_t> value) {
    // The length is capped at 0xFFFF because Contents writes it in two bytes. An empty name is
    // refused here, as SetContents also refuses it.
    if (name.empty() || name.size() > 0xFFFF) throw PropertyBagError("invalid property name");
    // A name already present, in any letter case, is overwritten in place. The entry keeps its
    // first spelling and its position, so writing Width and then WIDTH leaves one entry named
    // Width; its type may change.
    for (Entry& entry : entries_)
        if (SameName(entry.name, name)) {
            entry.type = type;
            entry.value = std::move(value);
            return;
        }
    entries_.push_back({std::string(name), type, std::move(value)});
}

const PropertyBag::Entry* PropertyBag::Find(std::string_view name, Type type) const {
    for (const Entry& entry : entries_)
        if (SameName(entry.name, name)) return entry.type == type ? &entry : nullptr;
    return nullptr;
}

void PropertyBag::WriteInteger(std::string_view name, std::int32_t value) {
    // Stored as the two's-complement bit pattern: -1 becomes FF FF FF FF, and ReadInteger casts it
    // back to -1.
    Write(name, Type::Integer, Le32(static_cast<std::uint32_t>(value)));
}
void PropertyBag::WriteColour(std::string_view name, std::uint32_t value) { Write(name, Type::Colour, Le32(value)); }
void PropertyBag::WriteBoolean(std::string_view name, bool value) {
    Write(name, Type::Boolean, {static_cast<std::uint8_t>(value ? 1 : 0)});
}
void PropertyBag::WriteText(std::string_view name, std::string_view value) {
    Write(name, Type::Text, std::vector<std::uint8_t>(value.begin(), value.end()));
}
void PropertyBag::WriteFont(std::string_view name, std::span<const std::uint8_t> record) {
    if (record.size() != kFontRecordSize) throw PropertyBagError("a font record is 61 bytes");
    Write(name, Type::Font, std::vector<std::uint8_t>(record.begin(), record.end()));
}
void PropertyBag::WritePicture(std::string_view name, std::span<const std::uint8_t> imageFile) {
    Write(name, Type::Picture, std::vector<std::uint8_t>(imageFile.begin(), imageFile.end()));
}

std::int32_t PropertyBag::ReadInteger(std::string_view name, std::int32_t defaultValue) const {
    const Entry* entry = Find(name, Type::Integer);
    return entry ? static_cast<std::int32_t>(ReadLe32(entry->value)) : defaultValue;
}
std::uint32_t PropertyBag::ReadColour(std::string_view name, std::uint32_t defaultValue) const {
    const Entry* entry = Find(name, Type::Colour);
    return entry ? ReadLe32(entry->value) : defaultValue;
}
bool PropertyBag::ReadBoolean(std::string_view name, bool defaultValue) const {
    const Entry* entry = Find(name, Type::Boolean);
    // at(0) is in range because every Boolean value is exactly one byte.
    return entry ? entry->value.at(0) != 0 : defaultValue;
}
std::string PropertyBag::ReadText(std::string_view name, std::string_view defaultValue) const {
    const Entry* entry = Find(name, Type::Text);
    return entry ? std::string(entry->value.begin(), entry->value.end()) : std::string(defaultValue);
}
std::optional<std::vector<std::uint8_t>> PropertyBag::ReadFont(std::string_view name) const {
    const Entry* entry = Find(name, Type::Font);
    return entry ? std::optional(entry->value) : std::nullopt;
}
std::optional<std::vector<std::uint8_t>> PropertyBag::ReadPicture(std::string_view name) const {
    const Entry* entry = Find(name, Type::Picture);
    return entry ? std::optional(entry->value) : std::nullopt;
}

std::vector<std::string> PropertyBag::Names() const {
    std::vector<std::string> names;
    for (const Entry& entry : entries_) names.push_back(entry.name);
    return names;
}

std::vector<std::uint8_t> PropertyBag::Contents() const {
    std::vector<std::uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
    auto append = [&](const std::vector<std::uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); };
    append(Le32(static_cast<std::uint32_t>(entries_.size())));
    for (const Entry& entry : entries_) {
        // Two bytes, low byte first; Write's limit on name length keeps it within them.
        bytes.push_back(static_cast<std::uint8_t>(entry.name.size()));
        bytes.push_back(static_cast<std::uint8_t>(entry.name.size() >> 8));
        bytes.insert(bytes.end(), entry.name.begin(), entry.name.end());
        bytes.push_back(static_cast<std::uint8_t>(entry.type));
        append(Le32(static_cast<std::uint32_t>(entry.value.size())));
        append(entry.value);
    }
    return bytes;
}

void PropertyBag::SetContents(std::span<const std::uint8_t> bytes) {
    // Parses into a local list and assigns it only at the end, so a throw leaves the bag's
    // previous entries untouched.
    Cursor in(bytes);
    const auto magic = in.Take(4);
    if (!std::equal(magic.begin(), magic.end(), std::begin(kMagic))) throw PropertyBagError("not a property bag");
    const std::uint32_t count = in.U32();
    std::vector<Entry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint16_t nameLength = in.U16();
        const auto name = in.Take(nameLength);
        const auto typeByte = in.Take(1)[0];
        if (typeByte < 1 || typeByte > 6) throw PropertyBagError("unknown property type");
        const auto type = static_cast<Type>(typeByte);
        const auto value = in.Take(in.U32());
        // Integer and Colour must be 4 bytes, Boolean 1 and Font 61; Text and Picture accept any
        // length, so their check always passes.
        const std::size_t expected = type == Type::Integer || type == Type::Colour ? 4
                                     : type == Type::Boolean                      ? 1
                                     : type == Type::Font                         ? kFontRecordSize
                                                                                  : value.size();
        // Applies the same rules as Write: no empty name and no value of the wrong size.
        if (value.size() != expected || nameLength == 0) throw PropertyBagError("malformed property");
        entries.push_back({std::string(name.begin(), name.end()), type,
                           std::vector<std::uint8_t>(value.begin(), value.end())});
    }
    // A bag followed by any other bytes is rejected as a whole rather than partly read.
    if (!in.AtEnd()) throw PropertyBagError("trailing bytes after the property bag");
    entries_ = std::move(entries);
}

}  // namespace quorvane
