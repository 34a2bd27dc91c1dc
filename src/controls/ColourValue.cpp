/*
 * Turns stored colour values into RGB through OleTranslateColor, which resolves system colours; a
 * failure gives nothing, or black.
 */
#include "controls/ColourValue.h"

#include <olectl.h>

namespace quorvane {

std::optional<COLORREF> TranslateColour(ColourValue value) {
    COLORREF colour = 0;
    if (FAILED(OleTranslateColor(static_cast<OLE_COLOR>(value), nullptr, &colour))) return std::nullopt;
    return colour;
}

COLORREF ResolveColour(ColourValue value) { return TranslateColour(value).value_or(0); }

}  // namespace quorvane
