// Colour values as the controls store them: 0x00BBGGRR for an RGB colour, or
// 0x800000nn for the system colour nn, resolved only when drawn.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace quorvane {

using ColourValue = std::uint32_t;

inline constexpr ColourValue kSystemDesktop = 0x80000001, kSystemButtonText = 0x80000012,
                             kSystemButtonFace = 0x8000000F, kSystemButtonShadow = 0x80000010,
                             kSystemHighlight3D = 0x80000014, kSystemDarkShadow3D = 0x80000015;

// The RGB colour for a value (OleTranslateColor), or nothing when the value
// names no colour.
std::optional<COLORREF> TranslateColour(ColourValue value);
// As TranslateColour, black for a value that names no colour.
COLORREF ResolveColour(ColourValue value);

}  // namespace quorvane
