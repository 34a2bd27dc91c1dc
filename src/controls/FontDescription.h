// A font as the controls keep and save it: face name, size in points,
// weight, character set and style; saved as a 61-byte record (the fields of
// a LOGFONTA and a 33-byte face name).
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/win32/Gdi.h"

namespace quorvane {

struct FontDescription {
    std::string name = "Tahoma";
    double points = 8.25;
    int weight = FW_NORMAL;
    int charset = DEFAULT_CHARSET;
    bool italic = false, underline = false, strikethrough = false;

    bool operator==(const FontDescription&) const = default;

    std::array<std::uint8_t, 61> ToRecord() const;
    // Nothing when the record is not 61 bytes.
    static std::optional<FontDescription> FromRecord(std::span<const std::uint8_t> record);
    // A GDI font at 96 pixels per inch, as the layouts are drawn.
    gdi::Font Create() const;
};

}  // namespace quorvane
