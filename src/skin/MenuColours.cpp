#include "skin/MenuColours.h"

#include <algorithm>

namespace quorvane {
namespace {

// The menu keeps using the brush: its owner must outlive the menu's use of it.
void SetMenuBackground(HMENU menu, HBRUSH brush) {
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_BACKGROUND | MIM_APPLYTOSUBMENUS;
    info.hbrBack = brush;
    SetMenuInfo(menu, &info);
}

}  // namespace

void MenuColours::Colour(HMENU menu, std::int32_t skinColour) {
    if (!menu) return;
    HBRUSH brush = skinColour == -1 ? GetSysColorBrush(COLOR_MENU) : Brush(static_cast<COLORREF>(skinColour));
    ForgetDeadMenus();
    SetMenuBackground(menu, brush);
    if (std::find(menus_.begin(), menus_.end(), menu) == menus_.end()) menus_.push_back(menu);
}

void MenuColours::Forget(HMENU menu) {
    const auto listed = std::find(menus_.begin(), menus_.end(), menu);
    if (listed == menus_.end()) return;
    if (IsMenu(menu)) SetMenuBackground(menu, GetSysColorBrush(COLOR_MENU));
    menus_.erase(listed);
}

void MenuColours::ReleaseAll() {
    for (HMENU menu : menus_)
        if (IsMenu(menu)) SetMenuBackground(menu, GetSysColorBrush(COLOR_MENU));
    menus_.clear();
    brush_.Reset();
}

// One brush for the skin's colour; a new colour replaces it on every listed
// menu before the old one is deleted.
HBRUSH MenuColours::Brush(COLORREF colour) {
    if (!brush_ || brushColour_ != colour) {
        gdi::Brush brush(CreateSolidBrush(colour));
        ForgetDeadMenus();
        for (HMENU menu : menus_) SetMenuBackground(menu, brush.get());
        brush_ = std::move(brush);
        brushColour_ = colour;
    }
    return brush_.get();
}

void MenuColours::ForgetDeadMenus() {
    std::erase_if(menus_, [](HMENU menu) { return !IsMenu(menu); });
}

}  // namespace quorvane
