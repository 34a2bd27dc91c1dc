// Colour values as the controls store them: 0x00BBGGRR for an RGB colour, or
// 0x800000nn for the system colour nn, resolved only when drawn.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace quorvane {

using ColourValue = std::uint32_t;

// The value that names the system colour with this index (COLOR_...).
constexpr ColourValue SystemColour(int index) { return 0x80000000u | static_cast<ColourValue>(index); }

// The system colours the controls store, by what they are used for.
// The white-fade button style's three face colours.
inline constexpr ColourValue kSystemDesktop = SystemColour(COLOR_DESKTOP);  // 0x80000001
// A shape button surface's drawing colour before anything is drawn.
inline constexpr ColourValue kSystemButtonText = SystemColour(COLOR_BTNTEXT);  // 0x80000012
// A new shape button's face colours, and a host's background by default.
inline constexpr ColourValue kSystemButtonFace = SystemColour(COLOR_BTNFACE);  // 0x8000000F
// The inner shaded edges of the 3D button styles, the etched style's
// border, and a disabled caption's engraving.
inline constexpr ColourValue kSystemButtonShadow = SystemColour(COLOR_BTNSHADOW);  // 0x80000010
// The lit edges of the 3D button styles, and a disabled caption's light line.
inline constexpr ColourValue kSystemHighlight3D = SystemColour(COLOR_3DHIGHLIGHT);  // 0x80000014
// The outer dark edges of the 3D button styles, and a pressed face's edge.
inline constexpr ColourValue kSystemDarkShadow3D = SystemColour(COLOR_3DDKSHADOW);  // 0x80000015
// A disabled frame panel's frame and outline.
inline constexpr ColourValue kSystemInactiveBorder = SystemColour(COLOR_INACTIVEBORDER);  // 0x8000000B
// A disabled frame panel's header boxes.
inline constexpr ColourValue kSystemLight3D = SystemColour(COLOR_3DLIGHT);  // 0x80000016

// The RGB colour for a value (OleTranslateColor), or nothing when the value
// names no colour.
std::optional<COLORREF> TranslateColour(ColourValue value);
// As TranslateColour, black for a value that names no colour.
COLORREF ResolveColour(ColourValue value);

}  // namespace quorvane
