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

// The enumerated settings, each its own type (frame_panel::ThemeColor is
// never taken for a shape button's theme). A value out of range read from a
// stored form is kept and written back as it came.
namespace frame_panel {
enum class Style : std::int32_t {
    kGroupBox, kBandedHeader, kTextBoxHeader, kHeaderBar, kGripHeader, kSlantedTab, kInsetTab, kEtchedLine,
    kRoundedPanel
};
// Any value not listed draws as kLavender.
enum class ThemeColor : std::int32_t { kBlue, kLavender, kOlive, kKhaki, kGold, kCustom };
// Alignment and IconAlignment (which knows only kLeft and kRight: any other
// value makes no room for the icon beside the caption).
enum class Alignment : std::int32_t { kLeft, kRight, kCenter };
enum class HeaderStyle : std::int32_t { kPlain, kGradient };
enum class GradientHeaderStyle : std::int32_t { kVertical, kHorizontal, kVerticalMirror, kHorizontalMirror };
}  // namespace frame_panel

using PanelColour = std::int32_t;  // RGB, or -1

struct FramePanelProperties {
    PanelColour frameColor = 0;
    PanelColour backColor = 0;
    PanelColour fillColor = 0;
    PanelColour textBoxColor = 0xFFFFFF;
    std::int32_t txtBoxShadow = 0;
    frame_panel::Style style = frame_panel::Style::kBandedHeader;
    bool roundedCorner = true;
    bool enabled = true;
    bool roundedCornerTxtBox = false;
    std::wstring caption;
    std::int32_t textBoxHeight = 22;
    PanelColour textColor = 0;
    frame_panel::Alignment alignment = frame_panel::Alignment::kCenter;
    frame_panel::Alignment iconAlignment = frame_panel::Alignment::kLeft;
    std::shared_ptr<const PictureObject> picture;
    std::int16_t iconSize = 16;
    frame_panel::ThemeColor themeColor = frame_panel::ThemeColor::kBlue;
    PanelColour colorFrom = 0x9E9EFF;
    PanelColour colorTo = 0xF0F0FF;
    frame_panel::HeaderStyle headerStyle = frame_panel::HeaderStyle::kPlain;
    frame_panel::GradientHeaderStyle gradientHeaderStyle = frame_panel::GradientHeaderStyle::kVertical;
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
