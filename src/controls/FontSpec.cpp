/*
 * Converts a font description to and from a 61-byte stored record, and into a GDI font. The record
 * holds the LOGFONTA fields that come before the face name, followed by up to 32 bytes of name.
 * Point sizes are turned into pixel heights at 96 pixels per inch.
 */
#include "controls/FontSpec.h"

#include <cmath>
#include <cstring>

#include "platform/win32/Text.h"

namespace quorvane {
namespace {

// The layouts are in pixels at 96 per inch: 8.25 points is 11 pixels.
int HeightForPoints(double points) { return -static_cast<int>(std::nearbyint(points * 96.0 / 72.0)); }

}  // namespace

// Only the height, weight, the three style flags and the charset are set. Width, escapement and
// the other LOGFONTA fields stay zero in the record.
std::array<std::uint8_t, 61> FontSpec::ToRecord() const {
    LOGFONTA font{};
    font.lfHeight = HeightForPoints(points);
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikethrough;
    font.lfCharSet = static_cast<BYTE>(charset);
    std::array<std::uint8_t, 61> record{};
    std::memcpy(record.data(), &font, offsetof(LOGFONTA, lfFaceName));
    // The face starts 28 bytes in, so a name of up to 32 bytes fills bytes 28 to 59 and byte 60
    // stays zero. Any longer name is cut at 32 bytes.
    std::memcpy(record.data() + offsetof(LOGFONTA, lfFaceName), name.data(), std::min<std::size_t>(name.size(), 32));
    return record;
}

std::optional<FontSpec> FontSpec::FromRecord(std::span<const std::uint8_t> record) {
    if (record.size() != 61) return std::nullopt;
    LOGFONTA font{};
    std::memcpy(&font, record.data(), offsetof(LOGFONTA, lfFaceName));
    const char* face = reinterpret_cast<const char*>(record.data() + offsetof(LOGFONTA, lfFaceName));
    FontSpec spec;
    // At most 33 bytes are scanned, which ends at the record's last byte, so a full 32-byte name
    // stops at the zero there.
    spec.name.assign(face, strnlen(face, 33));
    // The height is stored negative, so its absolute value is used: -11 pixels gives back 8.25
    // points.
    spec.points = std::abs(font.lfHeight) * 72.0 / 96.0;
    spec.weight = font.lfWeight;
    spec.charset = font.lfCharSet;
    spec.italic = font.lfItalic != 0;
    spec.underline = font.lfUnderline != 0;
    spec.strikethrough = font.lfStrikeOut != 0;
    return spec;
}

gdi::Font FontSpec::Create() const {
    LOGFONTW font{};
    font.lfHeight = HeightForPoints(points);
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikethrough;
    font.lfCharSet = static_cast<BYTE>(charset);
    const std::wstring face = WideFromUtf8(name);
    // The struct starts zeroed and at most 31 wide characters are copied, so the face name stays
    // terminated and longer names are cut.
    wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return gdi::Font(CreateFontIndirectW(&font));
}

}  // namespace quorvane
