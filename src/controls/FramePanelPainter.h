// One redraw of a frame panel's face into a canvas: the frame and header of
// its style, the caption (shortened with "..." where it does not fit) and
// the icon. A function of the settings, so tests run it without a window.
#pragma once

#include <windows.h>

#include <string>

#include "controls/FramePanelLook.h"
#include "platform/win32/Canvas.h"
#include "platform/win32/Gdi.h"

namespace quorvane {

// The three theme colours (From, To, Dark) of a theme; the custom theme
// takes ColorFrom, ColorTo and the frame colour of the last redraw.
void ComputeThemeColours(const FramePanelProperties& properties, FramePanelWorking& working);

// The DrawText flags for the caption: one line or word-wrapped, aligned.
UINT PanelTextFormat(frame_panel::Style style, frame_panel::Alignment alignment);

struct PanelFace {
    gdi::Region region;      // the window's shape: the whole face, or rounded for RoundedPanel
    bool roundedRegion = false;
    RECT captionRect{};      // where the caption went
    std::wstring shownCaption;
    POINT icon{};
};

// Redraws the whole face; `working` keeps the frame colour in effect.
PanelFace PaintFramePanel(Canvas& canvas, const FramePanelProperties& properties, FramePanelWorking& working,
                          HFONT font);

}  // namespace quorvane
