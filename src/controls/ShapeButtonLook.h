// What a shape button's face is drawn from: its properties, its input state
// and what its drawing surface holds. Painting reads these and writes back
// what a repaint changes (the toggle's pressed face, the style's border
// colours, the caption and picture boxes, the surface's colours).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "controls/ColourValue.h"
#include "controls/PictureObject.h"

namespace quorvane {

// The values of each enumerated property, in a namespace of the property's
// name inside the control's own (shape_button::ButtonTheme::kNone is never
// taken for a frame panel's theme). The properties hold them as plain
// integers: a value out of range is kept and drawn as "nothing".
namespace shape_button {
namespace ButtonShape {
enum Value : int {
    kRectangle, kRoundedRectangle, kDiamond, kTriangleUp, kTriangleLeft, kTriangleRight, kTriangleDown,
    kArrowUp, kArrowLeft, kArrowRight, kArrowDown
};
}
namespace ButtonStyle {
enum Value : int { kRaised3D = 1, kFlatHighlight, kHoverEdge, kEtched, kHoverGradient, kWarmEdge, kGlass, kWhiteFade };
}
namespace ButtonStyleColors {
enum Value : int {
    kTransparent, kSolid, kHorizontalGradient, kVerticalGradient, kVerticalMirror, kVerticalMirrorInverse,
    kHorizontalMirror, kHorizontalMirrorInverse
};
}
namespace ButtonTheme {
enum Value : int { kNone, kBlue, kOlive, kSlate, kKhaki, kAmber, kRed, kGreen, kNavy };
}
namespace ButtonType {
enum Value : int { kPushButton, kToggleButton };
}
// CaptionAlignment and PictureAlignment.
namespace Alignment {
enum Value : int { kTop, kLeft, kCenter, kRight, kBottom };
}
namespace CaptionEffect {
enum Value : int { kNone, kEmbossed, kShadowed, kOutlined };
}
namespace CaptionStyle {
enum Value : int { kPlain, kGradientAcross, kGradientDown };
}
namespace DropDown {
enum Value : int { kNone, kLeft, kRight };
}
}  // namespace shape_button

// The control's own fields, with their defaults.
struct ShapeButtonProperties {
    int buttonShape = shape_button::ButtonShape::kRectangle;
    int buttonStyle = shape_button::ButtonStyle::kRaised3D;
    int buttonStyleColors = shape_button::ButtonStyleColors::kSolid;
    int buttonTheme = shape_button::ButtonTheme::kNone;
    int buttonType = shape_button::ButtonType::kPushButton;
    int captionAlignment = shape_button::Alignment::kCenter;
    int captionEffect = shape_button::CaptionEffect::kNone;
    int captionStyle = shape_button::CaptionStyle::kPlain;
    int dropDown = shape_button::DropDown::kNone;
    int pictureAlignment = shape_button::Alignment::kCenter;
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
