// The main window's texts in its two languages, in the order ApplyLanguage
// writes them.
#pragma once

#include <span>

namespace quorvane {

enum class CaptionTarget {
    FramePanel1, Label1, BtonBuscar, FramePanel2, Label2, Label3, Label4, Label5, FramePanel3, Label6, Label7,
    BtonMake, AboutTipTitle, AboutTipText, ExitTipTitle, ExitTipText, Label8, Label9, Label10, Label11, Label12,
    Label13,
};

struct Caption {
    CaptionTarget target;
    const wchar_t* spanish;  // Language 0
    const wchar_t* english;  // Language 1
};

std::span<const Caption> CaptionTable();

// The Examples window's caption for an example (0 Headboard, 1 Loading 1,
// 2 Loading 2, 3 Footer, 4 Load): Spanish for language 0, else English.
const wchar_t* ExampleCaption(int example, int language);

}  // namespace quorvane
