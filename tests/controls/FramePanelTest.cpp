/*
 * Tests a frame panel control in two layers. First, PaintFramePanel draws straight onto a Canvas
 * from a FramePanelProperties and FramePanelWorking pair, and the result is checked pixel by
 * pixel. Second, a live FramePanel window under a parent is checked through its setters, style
 * presets, saving to and loading from a PropertyBag, enabling, child controls and GDI use.
 * PanelDrawing repeats the order the painter needs: ComputeThemeColours and PanelTextFormat fill
 * the working state before PaintFramePanel runs. RecordingHost collects the property keys the
 * panel reports as changed. TearDown drops buttons and panels before destroying the parent they
 * live in.
 */
#include "controls/FramePanel.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/FramePanelPainter.h"
#include "controls/ShapeButton.h"
#include "support/ControlFixtures.h"
#include "support/Win32.h"

namespace quorvane {
using namespace frame_panel;
namespace {

using testing::Hex;

// The system button-face colour, which the panels use as their default back and fill colour.
COLORREF Face() { return GetSysColor(COLOR_BTNFACE); }

// Blends each channel halfway to 255, rounding half to even through nearbyint. Example: RGB(129,
// 169, 226) gives (384/2, 424/2, 481/2) = (192, 212, 240), because 240.5 rounds to 240.
COLORREF BlendWithWhite(COLORREF c) {
    auto half = [](int v) { return static_cast<int>(std::nearbyint((v + 255) / 2.0)); };
    return RGB(half(GetRValue(c)), half(GetGValue(c)), half(GetBValue(c)));
}

using testing::ExpectBetween;

// A panel's face drawn by the painter alone.
struct PanelDrawing {
    FramePanelProperties properties;
    FramePanelWorking working;
    // Every drawing uses an 8.25 point MS Sans Serif, so caption widths and positions stay the
    // same from test to test.
    gdi::Font font = FontDescription{"MS Sans Serif", 8.25}.Create();
    std::unique_ptr<Canvas> canvas;
    PanelFace face;

    // Back and fill start as the button face, and the host's back colour is set to match. Pixels
    // outside a rounded outline therefore read as Face().
    PanelDrawing() {
        properties.backColor = properties.fillColor = static_cast<PanelColour>(Face());
        working.hostBackColor = properties.backColor;
    }
    // The order matters: ComputeThemeColours and PanelTextFormat must fill working before
    // PaintFramePanel reads it. Each call paints a new canvas and replaces face.
    void Paint(int width, int height) {
        ComputeThemeColours(properties, working);
        working.textFormat = PanelTextFormat(properties.style, properties.alignment);
        canvas = std::make_unique<Canvas>(width, height);
        face = PaintFramePanel(*canvas, properties, working, font.get());
    }
    COLORREF At(int x, int y) const { return canvas->Pixel(x, y); }
};

// Where pixels of one colour lie.
struct Bounds {
    // Starts inverted, with left and top far above any pixel and right and bottom at -1, so the
    // first Add sets all four. A count of 0 means no pixel was found.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    void Add(int x, int y) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        ++count;
    }
};

// The main window's panels: GripHeader in Khaki, as their description holds them.
PanelDrawing MainWindowPanel() {
    // Paints at 233 by 121, the size the pixel test below relies on.
    PanelDrawing d;
    d.properties.style = Style::kGripHeader;
    d.properties.themeColor = ThemeColor::kKhaki;
    d.properties.caption = L"1\u00B0 Seleccione la Imagen";
    d.Paint(233, 121);
    return d;
}

// Boxes and lines include both of their end points: the outline of the box
// from (0, 0) to (W-1, H-1) runs along the face's last column and row.
TEST(FramePanelFaceTest, MainWindowPanelPixelByPixel) {
    // The three colours are the Khaki theme's face, outline and first gradient colour as the
    // painter is expected to produce them.
    const PanelDrawing d = MainWindowPanel();
    const int W = 233, H = 121;
    const COLORREF face = RGB(224, 224, 213), outline = RGB(145, 145, 115), from = RGB(194, 194, 171);
    EXPECT_EQ(Hex(d.At(W / 2, 110)), Hex(face));
    EXPECT_EQ(Hex(d.At(W - 2, 110)), Hex(face));
    EXPECT_EQ(Hex(d.At(1, 110)), Hex(face));
    EXPECT_EQ(Hex(d.At(0, 60)), Hex(outline));
    EXPECT_EQ(Hex(d.At(W - 1, 60)), Hex(outline));
    EXPECT_EQ(Hex(d.At(W / 2, H - 1)), Hex(outline));
    // The bottom and top-right corners are cut by the rounding and keep the host colour. The
    // top-left corner lies under the band's square border.
    EXPECT_EQ(Hex(d.At(0, H - 1)), Hex(Face()));  // outside the rounded corners at the bottom
    EXPECT_EQ(Hex(d.At(W - 1, H - 1)), Hex(Face()));
    EXPECT_EQ(Hex(d.At(W - 1, 0)), Hex(Face()));
    EXPECT_EQ(Hex(d.At(0, 0)), Hex(outline));  // the band's square border covers the top left corner
    // The band at the top, (0, 0) to (W-2, 6): bordered, from white to the theme's first colour.
    EXPECT_EQ(Hex(d.At(60, 0)), Hex(outline));
    EXPECT_EQ(Hex(d.At(60, 6)), Hex(outline));
    EXPECT_EQ(Hex(d.At(W - 2, 3)), Hex(outline));
    // The band's rows run from white toward the first colour as y / 6: row 1 is 1/6 of the way,
    // row 4 is 4/6 and row 5 is 5/6.
    ExpectBetween(d.At(60, 1), 0xFFFFFF, from, 1.0 / 6, "band top");
    ExpectBetween(d.At(60, 4), 0xFFFFFF, from, 4.0 / 6, "band");
    ExpectBetween(d.At(W - 3, 5), 0xFFFFFF, from, 5.0 / 6, "band's last line at its right end");
    // Nine grip dots, dark over white, from x = 100 every four pixels.
    for (int k = 0; k < 9; ++k) {
        // The dots run diagonally. Dark pixels at (x, 2) and (x + 1, 3) and a white one at (x + 2,
        // 4) make the grip, for k from 0 to 8, that is x = 100 to 132.
        const int x = 100 + 4 * k;
        EXPECT_EQ(Hex(d.At(x, 2)), Hex(RGB(97, 97, 86))) << k;
        EXPECT_EQ(Hex(d.At(x + 1, 3)), Hex(RGB(97, 97, 86))) << k;
        EXPECT_EQ(Hex(d.At(x + 2, 4)), Hex(0xFFFFFF)) << k;
    }
    // The tenth position, x = 136, must not be a dot.
    EXPECT_NE(d.At(100 + 4 * 9, 2), RGB(97, 97, 86));
    // The line under the header, from x = 0 to W-2, and the body's gradient
    // (x = 1 to W-2) down to 80 % of the height.
    EXPECT_EQ(Hex(d.At(W / 2, 29)), Hex(outline));
    EXPECT_EQ(Hex(d.At(W - 2, 29)), Hex(outline));
    // The body's fraction is (y - 29) / 67: y = 30 gives 1/67, y = 62 gives 33/67 and y = 95 gives
    // 66/67. The gradient thus ends near 80 % of the 121-pixel height.
    ExpectBetween(d.At(40, 30), RGB(252, 252, 248), face, 1.0 / 67, "body top");
    ExpectBetween(d.At(40, 62), RGB(252, 252, 248), face, 33.0 / 67, "body middle");
    ExpectBetween(d.At(W - 2, 62), RGB(252, 252, 248), face, 33.0 / 67, "body middle at its right end");
    ExpectBetween(d.At(40, 95), RGB(252, 252, 248), face, 66.0 / 67, "body bottom");
    // The caption in black, centred in its rectangle (6, 8)-(226, 28).
    Bounds ink;
    // Collects every black pixel, each of which must lie inside the caption rectangle (6, 8) to
    // (225, 27).
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (d.At(x, y) == 0) {
                ink.Add(x, y);
                EXPECT_TRUE(x >= 6 && x < 226 && y >= 8 && y < 28) << x << "," << y;
            }
    EXPECT_GT(ink.count, 20);
    // Comparing sums avoids halving. A difference of at most 3 between left + right and 6 + 225
    // puts the ink's centre within 1.5 pixels of the rectangle's centre.
    EXPECT_LE(std::abs(ink.left + ink.right - (6 + 225)), 3) << ink.left << ".." << ink.right;
    EXPECT_LE(std::abs(ink.top + ink.bottom - (8 + 27)), 3) << ink.top << ".." << ink.bottom;
    EXPECT_EQ(d.face.shownCaption, L"1\u00B0 Seleccione la Imagen");
}

// Checks one distinctive set of pixels or caption placement for each style, under Blue and Gold.
// Each theme gives the gradient's from and to colours and its dark outline colour.
TEST(FramePanelFaceTest, EveryStyleInTwoThemes) {
    struct Theme {
        ThemeColor value;
        COLORREF from, to, dark;
    };
    const Theme themes[] = {{ThemeColor::kBlue, RGB(129, 169, 226), RGB(221, 236, 254), RGB(0, 0, 128)},
                            {ThemeColor::kGold, RGB(217, 172, 1), RGB(255, 239, 165), RGB(117, 91, 30)}};
    for (const Theme& theme : themes) {
        // Builds a 200 by 100 drawing of one style in the current theme. adjust can change the
        // properties before painting.
        auto draw = [&](Style style, auto adjust) {
            PanelDrawing d;
            FramePanelProperties& p = d.properties;
            p.style = style;
            p.themeColor = theme.value;
            p.caption = L"Step";
            adjust(p);
            d.Paint(200, 100);
            return d;
        };
        // The plain body colour that the GripHeader and BandedHeader checks expect: the theme's
        // first colour blended halfway to white.
        const COLORREF body = BlendWithWhite(theme.from);
        SCOPED_TRACE(static_cast<int>(theme.value));
        {
            const auto d = draw(Style::kGroupBox, [](FramePanelProperties& p) { p.frameColor = RGB(195, 195, 195); });
            EXPECT_EQ(Hex(d.At(0, 50)), Hex(RGB(195, 195, 195)));
            EXPECT_EQ(Hex(d.At(100, 50)), Hex(Face()));
            const RECT& r = d.face.captionRect;  // centred in the gap of the top edge
            // For GroupBox the caption sits in a gap in the top edge, centred on x = 100 within 2
            // pixels.
            EXPECT_LT(std::abs((r.left + r.right) / 2 - 100), 3);
        }
        {
            const auto d = draw(Style::kBandedHeader, [](FramePanelProperties&) {});
            EXPECT_EQ(Hex(d.At(0, 60)), Hex(theme.dark));  // the theme outline
            // A fraction of 0 between body and body means the pixel must be exactly the body
            // colour.
            ExpectBetween(d.At(100, 92), body, body, 0, "under the body's gradient");
            EXPECT_EQ(d.face.captionRect.top, 4);
        }
        {
            const auto d = draw(Style::kTextBoxHeader, [](FramePanelProperties& p) {
                p.frameColor = 0x6A6A6A;
                p.textBoxColor = 0xB0EFF0;
            });
            EXPECT_EQ(Hex(d.At(0, 60)), Hex(0x6A6A6A));
            // Inset by 15: x = 15 is the box's frame-coloured edge and x = 18 is inside it. The
            // caption then starts at x = 24.
            EXPECT_EQ(Hex(d.At(18, 11)), Hex(0xB0EFF0));  // the header box, inset by 15
            EXPECT_EQ(Hex(d.At(15, 11)), Hex(0x6A6A6A));
            EXPECT_EQ(d.face.captionRect.left, 24);
        }
        {
            const auto d = draw(Style::kHeaderBar, [](FramePanelProperties& p) {
                p.textBoxColor = 0xB0EFF0;
                p.fillColor = 0xE0FFFF;
            });
            EXPECT_EQ(Hex(d.At(3, 12)), Hex(0xB0EFF0));
            EXPECT_EQ(Hex(d.At(100, 60)), Hex(0xE0FFFF));
        }
        {
            const auto d = draw(Style::kGripHeader, [](FramePanelProperties&) {});
            EXPECT_EQ(Hex(d.At(0, 60)), Hex(theme.dark));
            EXPECT_EQ(Hex(d.At(100, 29)), Hex(theme.dark));
            EXPECT_EQ(Hex(d.At(100, 90)), Hex(body));
        }
        {
            const auto d = draw(Style::kSlantedTab, [](FramePanelProperties& p) {
                p.frameColor = p.textBoxColor = 0x0000C0;
                p.alignment = Alignment::kLeft;
            });
            EXPECT_EQ(Hex(d.At(96, 4)), Hex(0x0000C0));    // the tab, 100 wide
            EXPECT_EQ(Hex(d.At(100, 60)), Hex(Face()));    // the face in the fill colour
            EXPECT_EQ(Hex(d.At(0, 60)), Hex(0x0000C0));    // outlined in the frame colour
            // At x = 120 the slanted side of the 100-wide tab has already ended.
            EXPECT_NE(d.At(120, 4), COLORREF(0x0000C0));   // beyond the slant
        }
        {
            const auto d = draw(Style::kInsetTab, [](FramePanelProperties& p) {
                p.frameColor = p.textBoxColor = 0xA60000;
                p.alignment = Alignment::kLeft;
            });
            EXPECT_EQ(Hex(d.At(100, 60)), Hex(0xA60000));  // the body in the text box colour
            EXPECT_EQ(Hex(d.At(3, 60)), Hex(Face()));      // fill around it
        }
        {
            const auto d = draw(Style::kEtchedLine, [](FramePanelProperties&) {});
            // The etched line sits at half the caption rectangle's bottom, rounded: a dark line at
            // that row with white one row below. Just left of the caption the row keeps the face
            // colour, leaving a gap.
            const int h = static_cast<int>(std::nearbyint(d.face.captionRect.bottom / 2.0));
            EXPECT_EQ(Hex(d.At(2, h)), Hex(GetSysColor(COLOR_3DDKSHADOW)));
            EXPECT_EQ(Hex(d.At(2, h + 1)), Hex(0xFFFFFF));
            EXPECT_EQ(Hex(d.At(d.face.captionRect.left - 2, h + 1)), Hex(Face()));  // the caption's gap
        }
        {
            const auto d = draw(Style::kRoundedPanel, [](FramePanelProperties& p) {
                p.headerStyle = HeaderStyle::kGradient;
                p.gradientHeaderStyle = GradientHeaderStyle::kVerticalMirror;
            });
            EXPECT_EQ(Hex(d.At(0, 4)), Hex(theme.dark));  // a corner pixel in the drawing colour
            // A rounded panel hands back its window region. The corner (0, 0) falls outside it,
            // while (100, 0) on the top edge falls inside.
            EXPECT_TRUE(d.face.roundedRegion);
            EXPECT_FALSE(PtInRegion(d.face.region.get(), 0, 0));
            EXPECT_TRUE(PtInRegion(d.face.region.get(), 100, 0));
            ExpectBetween(d.At(100, 1), theme.from, theme.to, 1.0 / 49, "mirror top");  // 100 / 2.03 rounds to 49
            ExpectBetween(d.At(10, 49), theme.from, theme.to, 1.0, "mirror middle");
        }
    }
}

// A caption must be shown whole when it fits. Otherwise it is cut to the longest prefix followed
// by "..." that still fits. At the 47-pixel minimum width, with a picture taking room, nothing is
// shown.
TEST(FramePanelFaceTest, CaptionsAreShortenedToTheirRectangle) {
    struct Case {
        int width;
        const wchar_t* caption;
        // Expected shown text, or nullptr when only the shortening rules are checked.
        const wchar_t* shown;  // nullptr: shortened, ending in "..."
    };
    const Case cases[] = {
        {233, L"2\u00B0 Tipo de Interface a crear", L"2\u00B0 Tipo de Interface a crear"},
        {90, L"2\u00B0 Tipo de Interface a crear", nullptr},
        {47, L"Interface", L""},
    };
    for (const Case& c : cases) {
        PanelDrawing d;
        d.properties.style = Style::kGripHeader;
        d.properties.caption = c.caption;
        d.properties.picture = c.width == 47 ? testing::SolidPicture(16, 16, RGB(9, 9, 9)) : nullptr;
        d.Paint(c.width, 121);
        const std::wstring& shown = d.face.shownCaption;
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.width;
            continue;
        }
        ASSERT_GT(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
        // The part before "..." must be a prefix of the caption: rfind at position 0 finds it only
        // when the caption starts with it.
        EXPECT_EQ(std::wstring(c.caption).rfind(shown.substr(0, shown.size() - 3), 0), 0u);
        SIZE extent{};
        const gdi::Selection font(d.canvas->dc(), d.font.get());
        GetTextExtentPoint32W(d.canvas->dc(), shown.c_str(), static_cast<int>(shown.size()), &extent);
        EXPECT_LE(extent.cx, d.face.captionRect.right - d.face.captionRect.left);
        // The prefix length is shown.size() - 3, so c.caption at that index is the next character
        // left out. Adding it back must overflow the rectangle, which proves the prefix is the
        // longest that fits.
        const std::wstring longer = shown.substr(0, shown.size() - 3) + c.caption[shown.size() - 3] + L"...";
        GetTextExtentPoint32W(d.canvas->dc(), longer.c_str(), static_cast<int>(longer.size()), &extent);
        EXPECT_GT(extent.cx, d.face.captionRect.right - d.face.captionRect.left);  // one more would not fit
    }
}

// Records each key the panel reports through PropertyChanged, in order, so tests can see which
// setters tell the host.
class RecordingHost : public ControlHost {
public:
    std::vector<std::string> changed;
    void PropertyChanged(std::string_view key) override { changed.emplace_back(key); }
};

class FramePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW, 500, 300, L"Panels");
        testing::PumpMessages();
    }
    void TearDown() override {
        buttons.clear();
        panels.clear();
        DestroyWindow(parent);
        testing::PumpMessages(1);
    }
    // Each new panel gets id 10, name "FramePanel1" and the shared host. The fixture owns it, so
    // it lives until TearDown.
    FramePanel& NewPanel(int width = 233, int height = 121) {
        panels.push_back(std::make_unique<FramePanel>(parent, 10, "FramePanel1", L"FramePanel1", 10, 10, width,
                                                      height, &host));
        return *panels.back();
    }
    HWND parent = nullptr;
    RecordingHost host;
    std::vector<std::unique_ptr<FramePanel>> panels;
    std::vector<std::unique_ptr<ShapeButton>> buttons;
};

// Walks the setters' rules in order. Each step builds on the state the one before left.
TEST_F(FramePanelTest, SettingsFollowTheirRules) {
    FramePanel& panel = NewPanel();
    EXPECT_EQ(panel.HeaderStyle(), HeaderStyle::kGradient);  // a new panel
    EXPECT_EQ(panel.Caption(), L"FramePanel1");

    // Colours are kept resolved; one that names nothing is kept as -1.
    panel.SetFrameColor(0x8000000F);
    EXPECT_EQ(Hex(panel.FrameColor()), Hex(Face()));
    panel.SetTextColor(0x80000099);
    EXPECT_EQ(panel.TextColor(), -1);

    // A style brings its preset; GripHeader resets the theme's index but keeps its colours.
    panel.SetThemeColor(ThemeColor::kGold);
    panel.SetStyle(Style::kGripHeader);
    // The index falls back to kBlue, while themeFrom keeps Gold's first colour, RGB(217, 172, 1).
    EXPECT_EQ(panel.ThemeColor(), ThemeColor::kBlue);
    EXPECT_EQ(Hex(panel.Working().themeFrom), Hex(RGB(217, 172, 1)));
    EXPECT_EQ(panel.HeaderStyle(), HeaderStyle::kPlain);
    panel.SetStyle(Style::kGroupBox);
    EXPECT_EQ(Hex(panel.TextColor()), Hex(0xCF3603));
    EXPECT_EQ(Hex(panel.FrameColor()), Hex(RGB(195, 195, 195)));
    EXPECT_EQ(panel.Alignment(), Alignment::kLeft);

    // ThemeColor set to its own value does nothing at all.
    panel.SetThemeColor(ThemeColor::kOlive);
    // Neither the redraw count nor the host's list of changes may move when the same theme is set
    // again.
    const int redraws = panel.Redraws();
    host.changed.clear();
    panel.SetThemeColor(ThemeColor::kOlive);
    EXPECT_EQ(panel.Redraws(), redraws);
    EXPECT_TRUE(host.changed.empty());

    // ColorFrom shows only under the custom theme.
    panel.SetColorFrom(0x123456);
    // Under Olive, themeFrom is the theme's own colour and the 0x123456 just set is ignored.
    // Switching to kCustom brings it into use.
    EXPECT_EQ(Hex(panel.Working().themeFrom), Hex(RGB(181, 197, 143)));
    panel.SetThemeColor(ThemeColor::kCustom);
    EXPECT_EQ(Hex(panel.Working().themeFrom), Hex(0x123456));
    panel.SetColorTo(0x654321);
    EXPECT_EQ(Hex(panel.Working().themeTo), Hex(0x654321));

    // The caption changes without a word to the host; the font keeps only
    // its name, size, boldness and slant.
    host.changed.clear();
    panel.SetCaption(L"Paso");
    EXPECT_TRUE(host.changed.empty());
    // Weight 900 is stored as FW_BOLD. Italic is kept and underline is dropped, and only the key
    // "Font" is reported.
    panel.SetFont(FontDescription{"Tahoma", 10, 900, ANSI_CHARSET, true, true});
    EXPECT_EQ(panel.Font().weight, FW_BOLD);
    EXPECT_TRUE(panel.Font().italic);
    EXPECT_FALSE(panel.Font().underline);
    EXPECT_EQ(host.changed, (std::vector<std::string>{"Font"}));
}

TEST_F(FramePanelTest, SizeHasAMinimum) {
    FramePanel& panel = NewPanel();
    // Asks for 30 by 10. The panel must hold its client area at 47 by 27.
    SetWindowPos(panel.hwnd(), nullptr, 0, 0, 30, 10, SWP_NOMOVE | SWP_NOZORDER);
    RECT r{};
    GetClientRect(panel.hwnd(), &r);
    EXPECT_EQ(r.right, 47);
    EXPECT_EQ(r.bottom, 27);
}

TEST_F(FramePanelTest, SavedInTheirOrderAndLoadedBack) {
    FramePanel& panel = NewPanel();
    panel.SetStyle(Style::kTextBoxHeader);
    panel.SetFillColor(0x0A0B0C);
    panel.SetTextColor(0x0000FF);
    panel.SetAlignment(Alignment::kRight);
    panel.SetThemeColor(ThemeColor::kKhaki);
    panel.SetTxtBoxShadow(1);
    panel.SetBackColor(0x102030);
    panel.SetCaption(L"1\u00B0 Seleccione la Imagen");
    panel.SetTextBoxHeight(24);
    panel.SetIconAlignment(Alignment::kRight);
    panel.SetPicture(testing::SolidPicture(16, 16, RGB(1, 2, 3)));
    panel.SetIconSize(20);
    panel.SetColorFrom(0x111111);
    panel.SetColorTo(0x222222);
    panel.SetGradientHeaderStyle(GradientHeaderStyle::kHorizontal);
    panel.SetRoundedCorner(false);
    panel.SetEnabled(false);
    panel.SetFont(FontDescription{"Tahoma", 9, FW_BOLD});
    PropertyBag saved;
    panel.WriteProperties(saved);
    // Names must come out in this exact order, whatever order the setters were called in.
    const std::vector<std::string> order = {"FrameColor", "BackColor", "FillColor", "TextBoxColor", "TxtBoxShadow",
                                            "Style", "RoundedCorner",
                                            "Enabled", "RoundedCornerTxtBox", "Caption", "TextBoxHeight",
                                            "TextColor", "Alignment", "IconAlignment", "Font", "Picture",
                                            "IconSize", "ThemeColor", "ColorFrom", "ColorTo", "HeaderStyle",
                                            "GradientHeaderStyle"};
    EXPECT_EQ(saved.Names(), order);

    // A panel built from the saved bag must write back identical contents and show the saved
    // caption, enabled state and Khaki colours.
    FramePanel loaded(parent, 11, "FramePanel2", saved, 250, 10, 233, 121, &host);
    PropertyBag again;
    loaded.WriteProperties(again);
    EXPECT_EQ(again.Contents(), saved.Contents());
    EXPECT_EQ(loaded.Caption(), L"1\u00B0 Seleccione la Imagen");
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_EQ(Hex(loaded.Working().themeFrom), Hex(RGB(194, 194, 171)));

    // A loaded panel without "HeaderStyle" has 0 (a new one has 1); without
    // a caption it shows its name.
    PropertyBag bare;
    // An empty bag gives HeaderStyle kPlain, the panel's own name as caption and MS Sans Serif as
    // font.
    FramePanel plain(parent, 12, "FramePanel3", bare, 10, 150, 233, 121, &host);
    EXPECT_EQ(plain.HeaderStyle(), HeaderStyle::kPlain);
    EXPECT_EQ(plain.Caption(), L"FramePanel3");
    EXPECT_EQ(plain.Font().name, "MS Sans Serif");

    // Out-of-range stored values (style 40, theme -7) must be kept as they are, not clamped.
    const auto odd = testing::ExpectStoredValuesKept({{"Style", 40}, {"ThemeColor", -7}, {"IconAlignment", 2}},
                                                     [&](const PropertyBag& stored) {
                                                         return std::make_unique<FramePanel>(
                                                             parent, 13, "FramePanel4", stored, 10, 300, 233, 121, &host);
                                                     });
    EXPECT_EQ(odd->Style(), Style{40});
    EXPECT_EQ(odd->ThemeColor(), ThemeColor{-7});
}

TEST_F(FramePanelTest, DisablingReachesEverythingInside) {
    FramePanel& panel = NewPanel();
    panel.SetStyle(Style::kGripHeader);
    panel.SetThemeColor(ThemeColor::kKhaki);
    panel.SetCaption(L"Paso");
    // A ShapeButton and a plain STATIC child, so that disabling reaches both kinds of control.
    buttons.push_back(std::make_unique<ShapeButton>(panel.hwnd(), 20, "BtonMake", L"Crear", 20, 40));
    HWND label = CreateWindowExW(0, L"STATIC", L"label", WS_CHILD | WS_VISIBLE, 20, 90, 60, 16, panel.hwnd(),
                                 nullptr, nullptr, nullptr);
    panel.SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(label));
    EXPECT_FALSE(buttons[0]->Enabled());
    int grey = 0, black = 0;
    // Scans the caption area (6, 8) to (225, 27), counting grey-text and black pixels. A disabled
    // caption must be grey with no black left.
    for (int y = 8; y < 28; ++y)
        for (int x = 6; x < 226; ++x) {
            grey += panel.Face().Pixel(x, y) == GetSysColor(COLOR_GRAYTEXT);
            black += panel.Face().Pixel(x, y) == 0;
        }
    EXPECT_GT(grey, 10);
    EXPECT_EQ(black, 0);
    EXPECT_EQ(Hex(panel.Face().Pixel(0, 60)), Hex(GetSysColor(COLOR_INACTIVEBORDER)));  // the disabled set
    panel.SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(label));
    EXPECT_TRUE(buttons[0]->Enabled());
}

// A transparent child must show the panel's face at its own offset. Commands from a child must
// reach the parent window, and mouse moves must reach the panel's MouseMove callback.
TEST_F(FramePanelTest, ControlsInsideShowTheFaceAndReportToTheWindow) {
    FramePanel& panel = NewPanel();
    panel.SetStyle(Style::kGripHeader);
    panel.SetThemeColor(ThemeColor::kKhaki);
    HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 20, 40, 60, 40, panel.hwnd(), nullptr,
                                 nullptr, nullptr);
    RedrawWindow(panel.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    testing::PumpMessages();
    // Label pixel (x, y) must match face pixel (20 + x, 40 + y), because the label sits at (20,
    // 40) in the panel.
    for (const POINT& p : {POINT{2, 2}, POINT{30, 20}, POINT{58, 38}})
        EXPECT_EQ(Hex(testing::WindowPixel(label, p.x, p.y)), Hex(panel.Face().Pixel(20 + p.x, 40 + p.y)))
            << p.x << "," << p.y;

    HWND option = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 20, 90, 16, 16,
                                  panel.hwnd(), reinterpret_cast<HMENU>(77), nullptr, nullptr);
    std::vector<WPARAM> commands;
    // Temporarily subclasses the parent to collect WM_COMMAND wParams. The radio button's id of 77
    // must arrive in the low word, and the subclass is removed right after the click.
    SetWindowSubclass(parent, [](HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) -> LRESULT {
        if (m == WM_COMMAND) reinterpret_cast<std::vector<WPARAM>*>(data)->push_back(wp);
        return DefSubclassProc(w, m, wp, lp);
    }, 1, reinterpret_cast<DWORD_PTR>(&commands));
    SendMessageW(option, BM_CLICK, 0, 0);
    RemoveWindowSubclass(parent, nullptr, 1);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(LOWORD(commands.back()), 77);

    int moves = 0;
    // Counts only calls whose float x is 5, for a move sent at client point (5, 70).
    panel.MouseMove = [&](std::int16_t, std::int16_t, float x, float) { moves += x == 5.0f; };
    SendMessageW(panel.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 70));
    EXPECT_EQ(moves, 1);
}

// Before each style is set, every value that a style might change is given a marker: fill
// 0x010203, theme kGold, header styles 7, rounded text box off, text box height 40. After
// SetStyle, each value must either equal the preset or still hold its marker.
TEST_F(FramePanelTest, EveryStyleBringsItsPreset) {
    const PanelColour host = static_cast<PanelColour>(Face());
    constexpr auto kKept = std::nullopt;  // left as it was
    struct Preset {
        Style style;
        PanelColour text, frame, textBox;
        Alignment alignment;
        // -2 for fill and for the rounded text box mean the style leaves that value as it was.
        PanelColour fill;  // -2: left as it was
        std::optional<ThemeColor> theme;
        std::optional<HeaderStyle> headerStyle;
        std::optional<GradientHeaderStyle> gradientHeaderStyle;
        int roundedTxtBox;  // -2: left as it was
    };
    const Preset presets[] = {
        {Style::kGroupBox, 0xCF3603, RGB(195, 195, 195), 0xFFFFFF, Alignment::kLeft, host, kKept, kKept, kKept, -2},
        {Style::kBandedHeader, 0, 0, 0xFFFFFF, Alignment::kCenter, -2, ThemeColor::kBlue, kKept, kKept, -2},
        {Style::kTextBoxHeader, 0, 0x6A6A6A, 0xB0EFF0, Alignment::kCenter, host, kKept, kKept, kKept, 1},
        {Style::kHeaderBar, 0, 0, 0xB0EFF0, Alignment::kCenter, 0xE0FFFF, kKept, HeaderStyle::kPlain,
         GradientHeaderStyle::kHorizontal, 0},
        {Style::kGripHeader, 0, 0, 0xFFFFFF, Alignment::kCenter, -2, ThemeColor::kBlue, HeaderStyle::kPlain,
         GradientHeaderStyle::kVertical, -2},
        {Style::kSlantedTab, 0xFFFFFF, 0x0000C0, 0x0000C0, Alignment::kLeft, host, kKept, kKept, kKept, -2},
        {Style::kInsetTab, 0xFFFFFF, 0xA60000, 0xA60000, Alignment::kLeft, host, kKept, kKept, kKept, -2},
        {Style::kEtchedLine, 0xCF3603, RGB(195, 195, 195), 0xFFFFFF, Alignment::kLeft, host, kKept, kKept, kKept, -2},
        {Style::kRoundedPanel, 0, 0, 0xFFFFFF, Alignment::kCenter, -2, ThemeColor::kBlue, HeaderStyle::kGradient,
         GradientHeaderStyle::kVerticalMirror, -2},
    };
    for (const Preset& p : presets) {
        FramePanel& panel = NewPanel();
        panel.SetFillColor(0x010203);
        panel.SetThemeColor(ThemeColor::kGold);
        panel.SetHeaderStyle(HeaderStyle{7});  // out of range, kept
        panel.SetGradientHeaderStyle(GradientHeaderStyle{7});
        panel.SetRoundedCornerTxtBox(false);
        panel.SetTextBoxHeight(40);
        panel.SetStyle(p.style);
        SCOPED_TRACE(static_cast<int>(p.style));
        EXPECT_EQ(Hex(panel.TextColor()), Hex(p.text));
        EXPECT_EQ(Hex(panel.FrameColor()), Hex(p.frame));
        EXPECT_EQ(Hex(panel.TextBoxColor()), Hex(p.textBox));
        // Every style sets the text box height back to 22, whatever it was before.
        EXPECT_EQ(panel.TextBoxHeight(), 22);
        EXPECT_EQ(panel.Alignment(), p.alignment);
        EXPECT_EQ(Hex(panel.FillColor()), Hex(p.fill == -2 ? 0x010203 : p.fill));
        EXPECT_EQ(panel.ThemeColor(), p.theme.value_or(ThemeColor::kGold));
        EXPECT_EQ(panel.HeaderStyle(), p.headerStyle.value_or(HeaderStyle{7}));
        EXPECT_EQ(panel.GradientHeaderStyle(), p.gradientHeaderStyle.value_or(GradientHeaderStyle{7}));
        EXPECT_EQ(panel.RoundedCornerTxtBox(), p.roundedTxtBox == 1);
        // The text format has a base of 20 for RoundedPanel and 36 for every other style, plus 1
        // for centred text. Right alignment adds 2, giving the 38 checked below.
        EXPECT_EQ(panel.Working().textFormat, p.style == Style::kRoundedPanel
                                                  ? 20u + (p.alignment == Alignment::kCenter ? 1 : 0)
                                                  : 36u + (p.alignment == Alignment::kCenter ? 1 : 0));
    }
    FramePanel& right = NewPanel();
    right.SetAlignment(Alignment::kRight);
    EXPECT_EQ(right.Working().textFormat, 38u);
    // An unknown style brings no preset, so the right alignment set before stays.
    right.SetStyle(Style{42});  // no preset for an unknown style
    EXPECT_EQ(right.Alignment(), Alignment::kRight);
}

TEST_F(FramePanelTest, NothingIsLeftBehind) {
    FramePanel& panel = NewPanel();
    panel.SetPicture(testing::SolidPicture(16, 16, RGB(1, 2, 3)));
    HWND label = CreateWindowExW(0, L"STATIC", L"label", WS_CHILD | WS_VISIBLE, 20, 40, 60, 16, panel.hwnd(),
                                 nullptr, nullptr, nullptr);
    (void)label;
    // A thousand redraws of every style, enabled and disabled.
    auto everyStyle = [&](int redraws) {
        for (int style = 0; style <= static_cast<int>(Style::kRoundedPanel); ++style) {
            panel.SetStyle(Style{style});
            for (int i = 0; i < redraws; ++i) {
                if (i % 100 == 0) panel.SetEnabled(!panel.Enabled());
                else panel.SetCaption(i % 2 ? L"Paso" : L"1\u00B0 Seleccione la Imagen");
            }
        }
    };
    // A short warm-up so that objects created on first use are made before the count is taken.
    everyStyle(2);
    const int before = testing::GdiObjectCapacity();
    everyStyle(1000);
    EXPECT_EQ(before - testing::GdiObjectCapacity(), 0);
}

}  // namespace
}  // namespace quorvane
