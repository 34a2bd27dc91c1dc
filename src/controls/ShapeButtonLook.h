// What a shape button's face is drawn from: its properties, its input state
// and what its drawing surface holds. Painting reads these and writes back
// what a repaint changes (the toggle's pressed face, the style's border
// colours, the caption and picture boxes, the surface's colours).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "controls/ColourValue.h"
#include "controls/PictureObject.h"

namespace quorvane {

// The enumerated properties, each its own type (a frame panel's theme is
// never taken for a shape button's). They hold the stored integer as it was
// read: a value out of range is kept, written back as it came and drawn as
// "nothing".
namespace shape_button {
enum class ButtonShape : std::int32_t {
    kRectangle, kRoundedRectangle, kDiamond, kTriangleUp, kTriangleLeft, kTriangleRight, kTriangleDown,
    kArrowUp, kArrowLeft, kArrowRight, kArrowDown
};
enum class ButtonStyle : std::int32_t {
    kRaised3D = 1, kFlatHighlight, kHoverEdge, kEtched, kHoverGradient, kWarmEdge, kGlass, kWhiteFade
};
enum class ButtonStyleColors : std::int32_t {
    kTransparent, kSolid, kHorizontalGradient, kVerticalGradient, kVerticalMirror, kVerticalMirrorInverse,
    kHorizontalMirror, kHorizontalMirrorInverse
};
enum class ButtonTheme : std::int32_t { kNone, kBlue, kOlive, kSlate, kKhaki, kAmber, kRed, kGreen, kNavy };
enum class ButtonType : std::int32_t { kPushButton, kToggleButton };
// CaptionAlignment and PictureAlignment.
enum class Alignment : std::int32_t { kTop, kLeft, kCenter, kRight, kBottom };
enum class CaptionEffect : std::int32_t { kNone, kEmbossed, kShadowed, kOutlined };
enum class CaptionStyle : std::int32_t { kPlain, kGradientAcross, kGradientDown };
enum class DropDown : std::int32_t { kNone, kLeft, kRight };

// The MousePointer that shows the MouseIcon's cursor (1 to 15 are the
// system's cursors).
inline constexpr std::int16_t kCustomPointer = 99;
}  // namespace shape_button

// The control's own fields, with their defaults.
struct ShapeButtonProperties {
    shape_button::ButtonShape buttonShape = shape_button::ButtonShape::kRectangle;
    shape_button::ButtonStyle buttonStyle = shape_button::ButtonStyle::kRaised3D;
    shape_button::ButtonStyleColors buttonStyleColors = shape_button::ButtonStyleColors::kSolid;
    shape_button::ButtonTheme buttonTheme = shape_button::ButtonTheme::kNone;
    shape_button::ButtonType buttonType = shape_button::ButtonType::kPushButton;
    shape_button::Alignment captionAlignment = shape_button::Alignment::kCenter;
    shape_button::CaptionEffect captionEffect = shape_button::CaptionEffect::kNone;
    shape_button::CaptionStyle captionStyle = shape_button::CaptionStyle::kPlain;
    shape_button::DropDown dropDown = shape_button::DropDown::kNone;
    shape_button::Alignment pictureAlignment = shape_button::Alignment::kCenter;
    ColourValue backColor = kSystemButtonFace;
    ColourValue backColorPressed = kSystemButtonFace;
    ColourValue backColorHover = kSystemButtonFace;
    ColourValue borderColor = 0;
    ColourValue borderColorPressed = 0;
    ColourValue borderColorHover = 0;
    ColourValue foreColor = 0;
    ColourValue foreColorPressed = 0x0000FF;
    ColourValue foreColorHover = 0xFF0000;
    ColourValue effectColor = 0xFFFFFF;
    std::wstring caption;
    bool focusRect = true;
    bool value = false;
    bool handPointer = false;
    bool pictureGray = false;
    std::shared_ptr<const PictureObject> picture;
};

struct FaceBox {
    int x = 0, y = 0, width = 0, height = 0;
};

struct ShapeButtonState {
    bool pressed = false, hovered = false, hasFocus = false;
    FaceBox captionBox, pictureBox;
};

// What the drawing surface holds between repaints.
struct ShapeButtonSurface {
    bool enabled = true;
    HFONT font = nullptr;
    ColourValue backColour = kSystemButtonFace;  // what a clear fills with
    ColourValue maskColour = kSystemButtonFace;
    ColourValue drawColour = kSystemButtonText;  // the colour of the last line or text drawn
    bool transparent = false;
};

}  // namespace quorvane
