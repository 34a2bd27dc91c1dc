#include "app/Form1Settings.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/ProgramResources.h"
#include "app/ResourceIds.h"
#include "controls/FontDescription.h"
#include "controls/FramePanelLook.h"
#include "controls/ShapeButtonLook.h"

namespace quorvane {
namespace {

template <class Enumeration>
void WriteEnumeration(PropertyBag& bag, const char* key, Enumeration value) {
    bag.WriteInteger(key, static_cast<std::int32_t>(value));
}

// Both buttons: rounded Glass faces over a horizontal gradient in the Khaki
// colours, the caption outlined in Tahoma 8.25, the picture on the left. The
// caption colours are the control's defaults (black, blue when hovered, red
// when pressed, ringed in white).
PropertyBag ButtonSettings(const char* caption, int picture) {
    PropertyBag bag;
    WriteEnumeration(bag, "ButtonShape", shape_button::ButtonShape::kRoundedRectangle);
    WriteEnumeration(bag, "ButtonStyle", shape_button::ButtonStyle::kGlass);
    WriteEnumeration(bag, "ButtonStyleColors", shape_button::ButtonStyleColors::kHorizontalGradient);
    WriteEnumeration(bag, "ButtonTheme", shape_button::ButtonTheme::kKhaki);
    WriteEnumeration(bag, "CaptionEffect", shape_button::CaptionEffect::kOutlined);
    WriteEnumeration(bag, "PictureAlignment", shape_button::Alignment::kLeft);
    bag.WriteColour("BackColor", 0xABC2C2);
    bag.WriteColour("BackColorPressed", 0xE6EDEE);
    bag.WriteColour("BackColorHover", 0xF2F8F8);
    // The Glass style's own outline colours.
    bag.WriteColour("BorderColor", 0x8F8F8E);
    bag.WriteColour("BorderColorPressed", 0x5C411D);
    bag.WriteColour("BorderColorHover", 0xB17F3C);
    bag.WriteText("Caption", caption);
    bag.WriteFont("Font", FontDescription{"Tahoma", 8.25, FW_NORMAL}.ToRecord());
    // The program's own hand, as over every clickable control of the window.
    bag.WriteInteger("MousePointer", shape_button::kCustomPointer);
    bag.WritePicture("MouseIcon", ResourceBytes(IDR_HAND_POINTER_FILE));
    if (picture) bag.WritePicture("Picture", ResourceBytes(picture));
    return bag;
}

// The three panels: GripHeader in Khaki; everything else (a plain header,
// the caption centred in black, the window's font) as a loaded panel reads it.
PropertyBag PanelSettings(const char* caption) {
    PropertyBag bag;
    WriteEnumeration(bag, "Style", frame_panel::Style::kGripHeader);
    WriteEnumeration(bag, "ThemeColor", frame_panel::ThemeColor::kKhaki);
    bag.WriteText("Caption", caption);
    return bag;
}

}  // namespace

PropertyBag ProgramButtonSettings(const char* caption, int pictureResource) {
    return ButtonSettings(caption, pictureResource);
}

PropertyBag Form1Settings(std::string_view controlName) {
    // Captions are those of the first language shown; ApplyLanguage sets them at start.
    if (controlName == "BtonBuscar") return ButtonSettings("Search", IDR_MAGNIFIER);
    if (controlName == "BtonMake") return ButtonSettings("Create my interface", IDR_GEAR);
    if (controlName == "FramePanel1") return PanelSettings("1\xC2\xB0 Select the Image");
    if (controlName == "FramePanel2") return PanelSettings("2\xC2\xBA Type of Interface to create");
    if (controlName == "FramePanel3") return PanelSettings("3\xC2\xB0 Create and Save.");
    throw std::out_of_range("the main window has no custom control named " + std::string(controlName));
}

}  // namespace quorvane
