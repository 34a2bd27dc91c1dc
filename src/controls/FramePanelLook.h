// What a frame panel is drawn from: its settings and the colours worked out
// from them. Colours are kept resolved to RGB (a colour that names nothing
// is kept as -1).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "controls/PictureObject.h"

namespace quorvane {

enum FramePanelStyle {
    kGroupBox, kBandedHeader, kTextBoxHeader, kHeaderBar, kGripHeader, kSlantedTab, kInsetTab, kEtchedLine,
    kRoundedPanel
};
enum FramePanelTheme { kThemeBlue, kThemeLavender, kThemeOlive, kThemeKhaki, kThemeGold, kThemeCustom };
enum FramePanelAlignment { kPanelLeft, kPanelRight, kPanelCenter };
enum HeaderStyleValue { kHeaderPlain, kHeaderGradient };
enum GradientHeaderStyleValue { kGradientVertical, kGradientHorizontal, kGradientVerticalMirror, kGradientHorizontalMirror };

using PanelColour = std::int32_t;  // RGB, or -1

struct FramePanelProperties {
    PanelColour frameColor = 0;
    PanelColour backColor = 0;
    PanelColour fillColor = 0;
    PanelColour textBoxColor = 0xFFFFFF;
    std::int32_t txtBoxShadow = 0;
    std::int32_t style = kBandedHeader;
    bool roundedCorner = true;
    bool enabled = true;
    bool roundedCornerTxtBox = false;
    std::wstring caption;
    std::int32_t textBoxHeight = 22;
    PanelColour textColor = 0;
    std::int32_t alignment = kPanelCenter;
    std::int32_t iconAlignment = kPanelLeft;
    std::shared_ptr<const PictureObject> picture;
    std::int16_t iconSize = 16;
    std::int32_t themeColor = kThemeBlue;
    PanelColour colorFrom = 0x9E9EFF;
    PanelColour colorTo = 0xF0F0FF;
    std::int32_t headerStyle = kHeaderPlain;
    std::int32_t gradientHeaderStyle = kGradientVertical;
};

// One set of drawing colours: the enabled set comes from the settings and
// the theme, the disabled set from the system's colours.
struct PanelColourSet {
    PanelColour frame = 0, textBox = 0, fill = 0, from = 0, to = 0, dark = 0;
};

// Worked out from the settings and kept between redraws.
struct FramePanelWorking {
    PanelColour themeFrom = 0, themeTo = 0, themeDark = 0;
    PanelColourSet disabled;
    PanelColour lastFrame = 0;  // the frame colour of the last redraw: the custom theme's dark colour
    UINT textFormat = 0;
    PanelColour hostBackColor = 0;
};

}  // namespace quorvane
