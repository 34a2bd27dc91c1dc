/*
 * Tests a ShapeButton control against real Win32 windows: the fixture makes a parent window and a
 * host that records property changes, and each test builds buttons on it. The tests drive the
 * buttons through their setters, direct messages, synthetic cursor and mouse input, property bags
 * and the OLE drop target. They then check the control's state, painted pixels, window size and
 * region, GDI object use and the events it raised. Buttons are destroyed before their parent
 * window, and OLE is initialised only around the drop test.
 */
#include "controls/ShapeButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/ShapeButtonPainter.h"
#include "support/ControlFixtures.h"
#include "support/Win32.h"

namespace quorvane {
using namespace shape_button;
namespace {

using testing::Hex;

// Stands in for the control's container: userMode false makes the control behave as in a designer,
// and changed keeps every property key in the order the control reported it, so tests can check
// the last one.
class RecordingHost : public ControlHost {
public:
    bool userMode = true;
    std::vector<std::string> changed;
    bool UserMode() const override { return userMode; }
    void PropertyChanged(std::string_view key) override { changed.emplace_back(key); }
};

class ShapeButtonTest : public ::testing::Test {
protected:
    // Pumping after creation lets the parent's startup messages be handled before a test sends its
    // own.
    void SetUp() override {
        parent = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW, 400, 200, L"Buttons");
        ASSERT_TRUE(parent);
        testing::PumpMessages();
    }
    void TearDown() override {
        // The buttons go first so each control is destroyed while its window still exists;
        // destroying the parent also destroys its child windows.
        buttons.clear();
        DestroyWindow(parent);
        testing::PumpMessages(1);
    }
    // Each button gets a distinct id, 100 plus the count so far. The reference stays valid as more
    // buttons are added because the vector holds unique_ptrs, whose objects never move.
    ShapeButton& NewButton(const std::wstring& caption = L"ShapeButton1", int x = 20, int y = 20) {
        buttons.push_back(std::make_unique<ShapeButton>(parent, 100 + int(buttons.size()), "ShapeButton1", caption, x,
                                                        y, &host));
        return *buttons.back();
    }
    // The main window's button, as its window description holds it.
    ShapeButton& MainWindowButton() {
        ShapeButton& b = NewButton(L"Buscar");
        // The size is set before the presets so the shape and style are applied at the main
        // window's 185 x 33.
        SetWindowPos(b.hWnd(), nullptr, 0, 0, 185, 33, SWP_NOMOVE | SWP_NOZORDER);
        b.SetButtonShape(ButtonShape::kRoundedRectangle);
        b.SetButtonStyle(ButtonStyle::kGlass);
        b.SetButtonStyleColors(ButtonStyleColors::kHorizontalGradient);
        b.SetButtonTheme(ButtonTheme::kKhaki);
        b.SetCaptionEffect(CaptionEffect::kOutlined);
        b.SetPictureAlignment(Alignment::kLeft);
        return b;
    }
    // The window rectangle gives the outer size in pixels, which is what the control's
    // minimum-size and squaring rules act on.
    static SIZE SizeOf(const ShapeButton& b) {
        RECT r{};
        GetWindowRect(b.hWnd(), &r);
        return {r.right - r.left, r.bottom - r.top};
    }

    HWND parent = nullptr;
    RecordingHost host;
    // Declared after host, so the buttons, which keep a pointer to host, are destroyed before it.
    std::vector<std::unique_ptr<ShapeButton>> buttons;
};

TEST_F(ShapeButtonTest, ANewButtonHasItsDefaults) {
    ShapeButton& b = NewButton(L"ShapeButton1");
    EXPECT_EQ(SizeOf(b).cx, 80);
    EXPECT_EQ(SizeOf(b).cy, 33);
    EXPECT_EQ(b.Caption(), L"ShapeButton1");
    EXPECT_EQ(b.Font().name, "Tahoma");
    EXPECT_EQ(b.ButtonStyle(), ButtonStyle::kRaised3D);
    EXPECT_EQ(b.ButtonStyleColors(), ButtonStyleColors::kSolid);
    EXPECT_EQ(Hex(b.BackColor()), Hex(0x8000000F));
    EXPECT_EQ(Hex(b.ForeColorPressed()), Hex(0x0000FF));
    EXPECT_EQ(Hex(b.ForeColorHover()), Hex(0xFF0000));
    EXPECT_EQ(Hex(b.EffectColor()), Hex(0xFFFFFF));
    EXPECT_TRUE(b.FocusRect());
    EXPECT_TRUE(b.Enabled());
    EXPECT_FALSE(b.Value());
    // The control's device context is its face's, so pixels read from Face() are what the control
    // painted.
    EXPECT_EQ(b.hDC(), b.Face().dc());
}

TEST_F(ShapeButtonTest, PresetsOfStyleAndTheme) {
    ShapeButton& b = NewButton();
    b.SetButtonStyleColors(ButtonStyleColors::kHorizontalGradient);
    // Only the preset's colours are compared below; the style change also rewrites the style
    // colours as the next line shows.
    b.SetButtonStyle(ButtonStyle::kWarmEdge);  // a gradient becomes the vertical one
    EXPECT_EQ(b.ButtonStyleColors(), ButtonStyleColors::kVerticalGradient);
    EXPECT_EQ(Hex(b.BackColor()), Hex(0xD2DEDD));
    b.SetButtonStyleColors(ButtonStyleColors::kTransparent);
    b.SetButtonStyle(ButtonStyle::kWarmEdge);  // transparent stays
    EXPECT_EQ(b.ButtonStyleColors(), ButtonStyleColors::kTransparent);
    b.SetButtonStyleColors(ButtonStyleColors::kVerticalMirror);
    b.SetButtonStyle(ButtonStyle::kEtched);
    // Etched turns a mirror background into a solid one, unlike WarmEdge, which keeps transparent.
    EXPECT_EQ(b.ButtonStyleColors(), ButtonStyleColors::kSolid);
    EXPECT_EQ(Hex(b.BackColorPressed()), Hex(0x999999));

    b.SetButtonStyle(ButtonStyle::kGlass);
    b.SetButtonTheme(ButtonTheme::kKhaki);  // the theme's colours stay; the repaint takes the borders from Glass
    EXPECT_EQ(Hex(b.BackColor()), Hex(0xABC2C2));
    EXPECT_EQ(Hex(b.BackColorPressed()), Hex(0xE6EDEE));
    EXPECT_EQ(Hex(b.BackColorHover()), Hex(0xF2F8F8));
    EXPECT_EQ(Hex(b.BorderColor()), Hex(0x8F8F8E));
    EXPECT_EQ(Hex(b.BorderColorPressed()), Hex(0x5C411D));
    EXPECT_EQ(Hex(b.BorderColorHover()), Hex(0xB17F3C));

    // 42 names no style, so it is stored as given and the back colour from the Khaki theme is left
    // as it was.
    b.SetButtonStyle(ButtonStyle{42});  // stored, no preset, no style colours
    EXPECT_EQ(b.ButtonStyle(), ButtonStyle{42});
    EXPECT_EQ(Hex(b.BackColor()), Hex(0xABC2C2));
    b.SetButtonTheme(ButtonTheme::kRed);
    EXPECT_EQ(Hex(b.BorderColor()), Hex(0x0000FF));  // no style overwrites it
    EXPECT_EQ(Hex(b.BackColorHover()), Hex(0x4763FF));
    b.SetButtonTheme(ButtonTheme::kNone);
    EXPECT_EQ(Hex(b.BackColor()), Hex(0x26368B));

    // Each setter reports its own property name to the host, so the last entry follows the last
    // call.
    EXPECT_EQ(host.changed.back(), "ButtonTheme");
    b.SetCaption(L"x");
    EXPECT_EQ(host.changed.back(), "Caption");
}

TEST_F(ShapeButtonTest, GrowsToTwentyFivePixelsAndSquaresItsShape) {
    ShapeButton& b = NewButton();
    // Asking for 20 x 20 yields 25 x 25: the control enforces a minimum of 25 pixels on each side.
    SetWindowPos(b.hWnd(), nullptr, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(SizeOf(b).cx, 25);
    EXPECT_EQ(SizeOf(b).cy, 25);
    SetWindowPos(b.hWnd(), nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER);
    // The diamond makes the button square on its width: 60 x 40 becomes 60 x 60.
    b.SetButtonShape(ButtonShape::kDiamond);
    EXPECT_EQ(SizeOf(b).cx, 60);
    EXPECT_EQ(SizeOf(b).cy, 60);
    // An empty region to receive a copy of the window's region; it is deleted at the end of the
    // test.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(b.hWnd(), region), ERROR);  // the window took the diamond
    // (30, 3) lies just under the diamond's top point and is inside; the corner (3, 3) is cut
    // away.
    EXPECT_TRUE(PtInRegion(region, 30, 3));
    EXPECT_FALSE(PtInRegion(region, 3, 3));
    b.SetButtonShape(ButtonShape::kRectangle);
    // GetWindowRgn returns ERROR when the window has no region, so the rectangle shape removed it.
    EXPECT_EQ(GetWindowRgn(b.hWnd(), region), ERROR);  // and gave it back
    DeleteObject(region);
}

TEST_F(ShapeButtonTest, SettingsRoundTripThroughThePropertyBag) {
    ShapeButton& b = MainWindowButton();
    b.SetPicture(testing::SolidPicture(16, 16, RGB(10, 20, 30)));
    b.SetFont(FontDescription{"Tahoma", 8.25, FW_NORMAL});
    b.SetMousePointer(99);
    b.SetEnabled(false);
    PropertyBag saved;
    b.WriteProperties(saved);
    EXPECT_EQ(saved.ReadInteger("buttonshape", -1),
              static_cast<std::int32_t>(ButtonShape::kRoundedRectangle));  // keys without regard to case
    EXPECT_EQ(saved.ReadText("Caption", "?"), "Buscar");
    EXPECT_FALSE(saved.ReadBoolean("Enabled", true));
    EXPECT_EQ(saved.ReadInteger("DropDown", -1), -1);  // defaults are left out

    // Built from the bag with explicit geometry, so every setting comes from what WriteProperties
    // stored.
    ShapeButton loaded(parent, 7, "BtonBuscar", saved, 10, 10, 185, 33, &host);
    PropertyBag again;
    loaded.WriteProperties(again);
    // Writing the loaded control gives back the same contents, so every key that is written is
    // also read.
    EXPECT_EQ(again.Contents(), saved.Contents());
    EXPECT_EQ(loaded.ButtonStyle(), ButtonStyle::kGlass);
    EXPECT_EQ(Hex(loaded.BackColorHover()), Hex(0xF2F8F8));
    EXPECT_EQ(loaded.Picture()->width(), 16);
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_FALSE(IsWindowEnabled(loaded.hWnd()));
    EXPECT_EQ(loaded.MousePointer(), 99);

    // 77, -3 and 1000 are outside the named values of their enums; the control keeps them as
    // stored rather than replacing them with defaults.
    const auto odd = testing::ExpectStoredValuesKept(
        {{"ButtonShape", 77}, {"CaptionEffect", -3}, {"PictureAlignment", 1000}}, [&](const PropertyBag& stored) {
            return std::make_unique<ShapeButton>(parent, 10, "Odd", stored, 10, 140, 185, 33, &host);
        });
    EXPECT_EQ(odd->ButtonShape(), ButtonShape{77});
    EXPECT_EQ(odd->CaptionEffect(), CaptionEffect{-3});

    // Without a "Caption" key the control shows its name; without a font
    // it takes the host's ambient font.
    PropertyBag bare;
    ShapeButton named(parent, 8, "BtonMake", bare, 10, 60, 185, 33, &host);
    EXPECT_EQ(named.Caption(), L"BtonMake");
    EXPECT_EQ(named.Font().name, "MS Sans Serif");
    PropertyBag written;  // the repaint took the border colours from the style
    named.WriteProperties(written);
    // The border colour was never set on this control, yet it is written, because the repaint
    // filled it in from the default style.
    EXPECT_EQ(Hex(written.ReadColour("BorderColor", 0)), Hex(kSystemDarkShadow3D));
    ShapeButton reloaded(parent, 9, "BtonMake", written, 10, 100, 185, 33, &host);
    PropertyBag rewritten;
    reloaded.WriteProperties(rewritten);
    // A bag the control wrote itself reloads to the same bag, so the repaint's colours survive a
    // second round trip.
    EXPECT_EQ(rewritten.Contents(), written.Contents());
}

TEST_F(ShapeButtonTest, KeyboardPressesWithoutClicking) {
    ShapeButton& b = NewButton();
    std::vector<std::string> seen;
    b.events.Click = [&] { seen.push_back("Click"); };
    b.events.KeyDown = [&](std::int16_t& key, std::int16_t) { seen.push_back("KeyDown " + std::to_string(key)); };
    b.events.KeyUp = [&](std::int16_t& key, std::int16_t) { seen.push_back("KeyUp " + std::to_string(key)); };
    SetFocus(b.hWnd());
    EXPECT_TRUE(b.State().hasFocus);
    // Space presses the button as a mouse press would.
    SendMessageW(b.hWnd(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(b.State().pressed);
    // Read before the key is released, since the release repaints the face raised.
    const COLORREF pressedEdge = b.Face().Pixel(0, 10);  // Raised3D pressed: dark shadow on the left
    SendMessageW(b.hWnd(), WM_KEYUP, VK_SPACE, 0);
    EXPECT_FALSE(b.State().pressed);
    EXPECT_EQ(Hex(pressedEdge), Hex(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(Hex(b.Face().Pixel(0, 10)), Hex(GetSysColor(COLOR_3DHIGHLIGHT)));
    SendMessageW(b.hWnd(), WM_KEYDOWN, 'A', 0);
    EXPECT_FALSE(b.State().pressed);
    // Neither the space release nor 'A' raised Click; the key events arrive with the key codes 32
    // and 65.
    EXPECT_EQ(seen, (std::vector<std::string>{"KeyDown 32", "KeyUp 32", "KeyDown 65"}));
}

TEST_F(ShapeButtonTest, RealMouseInput) {
    ShapeButton& b = NewButton(L"Go", 40, 40);
    std::vector<std::string> seen;
    b.events.Click = [&] { seen.push_back("Click"); };
    b.events.MouseDown = [&](std::int16_t button, std::int16_t, float x, float y) {
        seen.push_back("MouseDown " + std::to_string(button) + " " + std::to_string(int(x)) + "," +
                       std::to_string(int(y)));
    };
    b.events.MouseUp = [&](std::int16_t, std::int16_t, float, float) { seen.push_back("MouseUp"); };
    // Synthetic input reaches only the foreground window, and starting the cursor outside makes
    // the next move an entry.
    SetForegroundWindow(parent);
    testing::MoveCursorTo(parent, 5, 5);
    testing::PumpMessages();

    // Hover: the cursor enters, the control captures the mouse.
    testing::MoveCursorTo(b.hWnd(), 30, 15);
    // PumpUntil gives up after a while, so the ASSERT stops the test rather than letting it wait
    // on a hover that never came.
    ASSERT_TRUE(testing::PumpUntil([&] { return b.State().hovered; }));
    EXPECT_EQ(GetCapture(), b.hWnd());
    EXPECT_FALSE(b.State().pressed);

    // Press and release on it: pressed, then a click.
    testing::MouseButton(true);
    ASSERT_TRUE(testing::PumpUntil([&] { return b.State().pressed; }));
    EXPECT_EQ(GetFocus(), b.hWnd());
    testing::MouseButton(false);
    ASSERT_TRUE(testing::PumpUntil([&] { return !seen.empty() && seen.back() == "Click"; }));
    // MouseDown reports button 1 and the client coordinates the cursor was moved to.
    EXPECT_EQ(seen, (std::vector<std::string>{"MouseDown 1 30,15", "MouseUp", "Click"}));
    EXPECT_TRUE(b.State().hovered);

    // Press, leave: pressed is gone and stays gone when coming back. (Far
    // enough from the first press not to make a double click.)
    seen.clear();
    testing::MoveCursorTo(b.hWnd(), 60, 20);
    testing::PumpMessages();
    testing::MouseButton(true);
    ASSERT_TRUE(testing::PumpUntil([&] { return b.State().pressed; }));
    testing::MoveCursorTo(parent, 5, 5);
    ASSERT_TRUE(testing::PumpUntil([&] { return !b.State().hovered; }));
    // Leaving while pressed clears pressed, and re-entering does not bring it back.
    EXPECT_FALSE(b.State().pressed);
    testing::MoveCursorTo(b.hWnd(), 30, 15);
    ASSERT_TRUE(testing::PumpUntil([&] { return b.State().hovered; }));
    EXPECT_FALSE(b.State().pressed);
    testing::MouseButton(false);
    testing::PumpUntil([&] { return !seen.empty() && seen.back() == "MouseUp"; });
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Click"), 1);  // released on it after all

    // Leaving releases the capture.
    testing::MoveCursorTo(parent, 5, 5);
    ASSERT_TRUE(testing::PumpUntil([&] { return !b.State().hovered; }));
    // The control holds mouse capture only while hovered, and gives it up once the cursor leaves.
    EXPECT_NE(GetCapture(), b.hWnd());
}

TEST_F(ShapeButtonTest, AToggleFlipsItsValueOnEveryClick) {
    ShapeButton& b = NewButton();
    b.SetButtonType(ButtonType::kToggleButton);
    auto click = [&] {
        // Messages sent straight to the window, so the click does not depend on where the real
        // cursor is.
        SendMessageW(b.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        SendMessageW(b.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    };
    click();
    EXPECT_TRUE(b.Value());
    EXPECT_TRUE(b.State().pressed);  // drawn pressed while its value is true
    EXPECT_EQ(Hex(b.Face().Pixel(0, 10)), Hex(GetSysColor(COLOR_3DDKSHADOW)));
    // Moving the cursor away cannot release the toggled press.
    testing::MoveCursorTo(parent, 5, 150);
    testing::PumpMessages();
    EXPECT_TRUE(b.State().pressed);  // even with the cursor elsewhere
    click();
    EXPECT_FALSE(b.Value());
}

TEST_F(ShapeButtonTest, InADesignerMouseMovesChangeNothing) {
    // Set before the button is made, so the control starts in design mode.
    host.userMode = false;
    ShapeButton& b = NewButton(L"Design", 40, 40);
    int moves = 0;
    b.events.MouseMove = [&](std::int16_t, std::int16_t, float, float) { ++moves; };
    testing::MoveCursorTo(b.hWnd(), 10, 10);
    testing::PumpMessages();
    // A direct move message as well as a real one, so both paths are covered.
    SendMessageW(b.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(b.State().hovered);
    EXPECT_EQ(moves, 0);
    EXPECT_NE(GetCapture(), b.hWnd());
}

TEST_F(ShapeButtonTest, NothingIsLeftBehind) {
    ShapeButton& b = MainWindowButton();
    b.SetPicture(testing::SolidPicture(16, 16, RGB(10, 20, 30)));
    b.SetButtonType(ButtonType::kToggleButton);
    // Every shape, style, background and state: hovered and not, pressed,
    // focused, disabled, toggled.
    auto everyState = [&] {
        // Over 1000 passes the counters cycle every shape 0 to 10, styles 1 to 8 and backgrounds 0
        // to 7. Every fifth pass is disabled and every third is toggled on, while odd passes hover
        // and focus and even passes do neither.
        for (int i = 0; i < 1000; ++i) {
            b.SetButtonShape(ButtonShape{i % 11});
            b.SetButtonStyle(ButtonStyle{1 + i % 8});
            b.SetButtonStyleColors(ButtonStyleColors{i % 8});
            b.SetEnabled(i % 5 != 0);
            b.SetValue(i % 3 == 0);
            if (i % 2) testing::MoveCursorTo(b.hWnd(), 10, 10);
            else testing::MoveCursorTo(parent, 2, 2);
            // Prompts the control to recheck hover against the cursor just moved.
            SendMessageW(b.hWnd(), WM_MOUSEMOVE, 0, 0);
            SendMessageW(b.hWnd(), i % 2 ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
            SendMessageW(b.hWnd(), WM_KEYDOWN, VK_SPACE, 0);
            SendMessageW(b.hWnd(), WM_KEYUP, VK_SPACE, 0);
        }
    };
    everyState();  // the system's caches fill once
    // Sampled after the warm-up pass; an identical second pass must leave the count unchanged.
    const int objects = testing::GdiObjectCapacity();
    everyState();
    EXPECT_EQ(objects - testing::GdiObjectCapacity(), 0);

    // Each pass creates and destroys a whole control with a picture, so any window or GDI object a
    // control fails to free would show up below.
    auto lifetimes = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ShapeButton other(parent, 900, "Other", L"Other", 200, 100, &host);
            other.SetButtonShape(ButtonShape{i % 11});
            other.SetPicture(testing::SolidPicture(8, 8, RGB(i, 0, 0)));
        }
    };
    // Eleven lifetimes cover every shape once before the counts are sampled.
    lifetimes(11);
    const std::size_t windows = testing::ThreadWindows().size();
    const int before = testing::GdiObjectCapacity();
    lifetimes(100);
    EXPECT_EQ(testing::ThreadWindows().size(), windows);
    EXPECT_EQ(before - testing::GdiObjectCapacity(), 0);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
using namespace shape_button;
namespace {

// A 32 x 32 monochrome cursor file with its hot spot at (5, 1).
std::vector<std::uint8_t> CursorFile() {
    std::vector<std::uint8_t> file;
    // Values are written little-endian, low byte first, as the cursor file format stores them.
    auto u16 = [&](unsigned v) { file.push_back(std::uint8_t(v)), file.push_back(std::uint8_t(v >> 8)); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    // 40-byte bitmap header, 8-byte two-colour palette, then 128 bytes each for the XOR and AND
    // masks: 32 rows of 4 bytes for a 32-pixel-wide one-bit image.
    const unsigned imageSize = 40 + 8 + 128 + 128;
    // Reserved 0, resource type 2 for a cursor, one image.
    u16(0), u16(2), u16(1);                                  // cursor file, one image
    // Width and height 32, two colours, reserved byte.
    file.push_back(32), file.push_back(32), file.push_back(2), file.push_back(0);
    // The image data starts at 22: the 6-byte file header plus one 16-byte directory entry.
    u16(5), u16(1), u32(imageSize), u32(6 + 16);             // hot spot, size, offset
    // The bitmap header gives height 64 because it counts the XOR and AND masks stacked together;
    // one plane, one bit per pixel, no compression, 256 bytes of mask data, two palette entries.
    u32(40), u32(32), u32(64), u16(1), u16(1), u32(0), u32(256), u32(0), u32(0), u32(2), u32(0);
    u32(0x000000), u32(0xFFFFFF);                            // palette
    // Each row is 4 bytes, so rows alternate between 0xF0 0xF0 0xF0 0xF0 and all zeros.
    for (int i = 0; i < 128; ++i) file.push_back(i % 8 < 4 ? 0xF0 : 0x00);  // XOR mask
    // Rows are stored bottom-up, so the lower 16 rows are opaque and the upper 16 transparent.
    for (int i = 0; i < 128; ++i) file.push_back(i < 64 ? 0x00 : 0xFF);     // AND mask
    return file;
}

TEST_F(ShapeButtonTest, CursorsAndDoubleClicks) {
    ShapeButton& b = NewButton(L"Cursor", 40, 40);
    const auto icon = PictureObject::FromFile(CursorFile());
    ASSERT_NE(icon->Cursor(), nullptr);
    EXPECT_EQ(icon->width(), 32);
    b.SetMouseIcon(icon);
    b.SetMousePointer(99);
    // HTCLIENT with a mouse move is how the system asks for the cursor over the client area;
    // pointer 99 takes the custom icon.
    SendMessageW(b.hWnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(b.hWnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), icon->Cursor());
    b.SetHandPointer(true);
    SendMessageW(b.hWnd(), WM_SETFOCUS, 0, 0);  // the hand shows with focus
    SendMessageW(b.hWnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(b.hWnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));

    std::vector<std::string> seen;
    b.events.Click = [&] { seen.push_back("Click"); };
    b.events.DblClick = [&] { seen.push_back("DblClick"); };
    const LPARAM at = MAKELPARAM(10, 10);
    SendMessageW(b.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(b.hWnd(), WM_LBUTTONUP, 0, at);
    // The system sends a double-click message in place of the second press, and the control treats
    // it as a press.
    SendMessageW(b.hWnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    EXPECT_TRUE(b.State().pressed);
    SendMessageW(b.hWnd(), WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(b.State().pressed);
    // The release after the double click raised DblClick, not a second Click.
    EXPECT_EQ(seen, (std::vector<std::string>{"Click", "DblClick"}));
}

TEST_F(ShapeButtonTest, DropsReachTheEventsWhileTheButtonIsATarget) {
    // OLE is initialised for the thread before any drop target is made and uninitialised only
    // after the button is gone.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        ShapeButton& b = NewButton(L"Drop here", 40, 40);
        EXPECT_EQ(b.DropTarget(), nullptr);
        ASSERT_TRUE(b.SetDropTarget(true));
        IDropTarget* target = b.DropTarget();
        ASSERT_NE(target, nullptr);
        std::vector<std::string> seen;
        b.events.OLEDragOver = [&](IDataObject*, std::int32_t& effect, std::int16_t button, std::int16_t shift,
                                   float x, float y, std::int16_t state) {
            seen.push_back("Over " + std::to_string(state) + " " + std::to_string(button) + " " +
                           std::to_string(shift) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
            effect = DROPEFFECT_COPY;
        };
        b.events.OLEDragDrop = [&](IDataObject*, std::int32_t& effect, std::int16_t, std::int16_t, float x, float y) {
            seen.push_back("Drop " + std::to_string(int(x)) + "," + std::to_string(int(y)));
            effect = DROPEFFECT_COPY;
        };
        POINT screen{12, 8};
        ClientToScreen(b.hWnd(), &screen);
        const POINTL at{screen.x, screen.y};
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // DragEnter carries left button and shift; the handler narrows copy-or-move to copy.
        target->DragEnter(nullptr, MK_LBUTTON | MK_SHIFT, at, &effect);
        EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
        target->DragOver(MK_LBUTTON, at, &effect);
        target->DragLeave();
        effect = DROPEFFECT_COPY;
        target->Drop(nullptr, MK_LBUTTON, at, &effect);
        EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[0], "Over 0 1 1 12,8");
        EXPECT_EQ(seen[1], "Over 2 1 0 12,8");
        // DragLeave carries no point, so the event gives the cursor's current position, which the
        // test cannot fix.
        EXPECT_EQ(seen[2].rfind("Over 1 0 0 ", 0), 0u);  // leaving, at wherever the cursor is
        EXPECT_EQ(seen[3], "Drop 12,8");
        EXPECT_TRUE(b.SetDropTarget(false));
        EXPECT_EQ(b.DropTarget(), nullptr);
        // Cleared inside the scope so the control lets go of its drop target before
        // OleUninitialize.
        buttons.clear();
    }
    OleUninitialize();
}

}  // namespace
}  // namespace quorvane
