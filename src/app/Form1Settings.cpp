#include "app/Form1Settings.h"

#include <stdexcept>
#include <string>

#include "app/ProgramResources.h"
#include "app/ResourceIds.h"
#include "controls/FramePanelLook.h"
#include "controls/ShapeButtonLook.h"

namespace quorvane {
namespace {

PropertyBag ButtonSettings(const char* caption, int picture) {
    PropertyBag bag;
    bag.WriteInteger("ButtonShape", kRoundedRectangle);
    bag.WriteInteger("ButtonStyle", kGlass);
    bag.WriteInteger("ButtonStyleColors", kVerticalGradient);
    bag.WriteInteger("ButtonTheme", kNavy);
    bag.WriteInteger("CaptionEffect", kShadowed);
    bag.WriteInteger("PictureAlignment", kAlignLeft);
    bag.WriteColour("BackColor", 0x7A4A26);
    bag.WriteColour("BackColorHover", 0xA86A3A);
    bag.WriteColour("BackColorPressed", 0x4E2E16);
    bag.WriteColour("BorderColor", 0x3A2410);
    bag.WriteColour("BorderColorHover", 0x58C8E8);
    bag.WriteColour("BorderColorPressed", 0x3A2410);
    bag.WriteColour("ForeColor", 0xFFFFFF);
    bag.WriteColour("ForeColorHover", 0x90E8FF);
    bag.WriteColour("ForeColorPressed", 0xD8D8D8);
    bag.WriteColour("EffectColor", 0x1E1408);
    bag.WriteText("Caption", caption);
    // The program's own hand, as over every clickable control of the window.
    bag.WriteInteger("MousePointer", 99);
    bag.WritePicture("MouseIcon", ResourceBytes(IDR_HAND_POINTER_FILE));
    bag.WritePicture("Picture", ResourceBytes(picture));
    return bag;
}

PropertyBag PanelSettings(const char* caption) {
    PropertyBag bag;
    bag.WriteInteger("Style", kGripHeader);
    bag.WriteInteger("ThemeColor", kThemeBlue);
    bag.WriteText("Caption", caption);
    bag.WriteInteger("Alignment", kPanelLeft);
    return bag;
}

}  // namespace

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
