/*
 * Converts a FontDescription to and from its 61-byte saved record and into a GDI font. All three
 * go through Fields, which fills size, weight, style and charset and leaves the other LOGFONT
 * fields zero; only the face name is handled per form.
 */
#include "controls/FontDescription.h"

#include <cmath>
#include <cstring>

#include "platform/win32/Text.h"

namespace quorvane {
namespace {

// The layouts are in pixels at 96 per inch: 8.25 points is 11 pixels.
int HeightForPoints(double points) { return -static_cast<int>(std::nearbyint(points * 96.0 / 72.0)); }

// Everything but the face name, the same in the single-byte and wide forms.
template <class LogFont>
LogFont Fields(const FontDescription& d) {
    LogFont font{};
    // The negative height asks for character height rather than cell height: 8.25 points times
    // 96/72 gives 11, so the height is -11.
    font.lfHeight = HeightForPoints(d.points);
    font.lfWeight = d.weight;
    font.lfItalic = d.italic;
    font.lfUnderline = d.underline;
    font.lfStrikeOut = d.strikethrough;
    font.lfCharSet = static_cast<BYTE>(d.charset);
    return font;
}

}  // namespace

std::array<std::uint8_t, 61> FontDescription::ToRecord() const {
    const LOGFONTA font = Fields<LOGFONTA>(*this);
    std::array<std::uint8_t, 61> record{};
    // The fixed fields take the 28 bytes before lfFaceName. At most 32 name bytes follow, so the
    // zero-filled 61st byte keeps the name terminated.
    std::memcpy(record.data(), &font, offsetof(LOGFONTA, lfFaceName));
    std::memcpy(record.data() + offsetof(LOGFONTA, lfFaceName), name.data(), std::min<std::size_t>(name.size(), 32));
    return record;
}

std::optional<FontDescription> FontDescription::FromRecord(std::span<const std::uint8_t> record) {
    if (record.size() != 61) return std::nullopt;
    LOGFONTA font{};
    std::memcpy(&font, record.data(), offsetof(LOGFONTA, lfFaceName));
    const char* face = reinterpret_cast<const char*>(record.data() + offsetof(LOGFONTA, lfFaceName));
    FontDescription read;
    read.name.assign(face, strnlen(face, 33));
    // The abs reads either sign of the height back, so -11 gives 8.25 points.
    read.points = std::abs(font.lfHeight) * 72.0 / 96.0;
    read.weight = font.lfWeight;
    read.charset = font.lfCharSet;
    read.italic = font.lfItalic != 0;
    read.underline = font.lfUnderline != 0;
    read.strikethrough = font.lfStrikeOut != 0;
    return read;
}

gdi::Font FontDescription::Create() const {
    LOGFONTW font = Fields<LOGFONTW>(*this);
    const std::wstring face = WideFromUtf8(name);
    // At most 31 characters are copied, and the zeroed LOGFONTW keeps the last one a terminator.
    wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return gdi::Font(CreateFontIndirectW(&font));
}

}  // namespace quorvane
