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

enum ButtonShapeValue {
    kRectangle, kRoundedRectangle, kDiamond, kTriangleUp, kTriangleLeft, kTriangleRight, kTriangleDown,
    kArrowUp, kArrowLeft, kArrowRight, kArrowDown
};
enum ButtonStyleValue { kRaised3D = 1, kFlatHighlight, kHoverEdge, kEtched, kHoverGradient, kWarmEdge, kGlass, kWhiteFade };
enum ButtonStyleColorsValue {
    kTransparent, kSolid, kHorizontalGradient, kVerticalGradient, kVerticalMirror, kVerticalMirrorInverse,
    kHorizontalMirror, kHorizontalMirrorInverse
};
enum ButtonThemeValue { kThemeNone, kBlue, kOlive, kSlate, kKhaki, kAmber, kRed, kGreen, kNavy };
enum ButtonTypeValue { kPushButton, kToggleButton };
enum AlignmentValue { kAlignTop, kAlignLeft, kAlignCenter, kAlignRight, kAlignBottom };
enum CaptionEffectValue { kEffectNone, kEmbossed, kShadowed, kOutlined };
enum CaptionStyleValue { kPlain, kGradientAcross, kGradientDown };
enum DropDownValue { kDropDownNone, kDropDownLeft, kDropDownRight };

// The control's own fields, with their defaults. Enumerations are plain
// integers: a value out of range is kept and drawn as "nothing".
struct ShapeButtonProperties {
    int buttonShape = kRectangle;
    int buttonStyle = kRaised3D;
    int buttonStyleColors = kSolid;
    int buttonTheme = kThemeNone;
    int buttonType = kPushButton;
    int captionAlignment = kAlignCenter;
    int captionEffect = kEffectNone;
    int captionStyle = kPlain;
    int dropDown = kDropDownNone;
    int pictureAlignment = kAlignCenter;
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
