// The skin's popup colour on the menus of the hooked window. Only that
// window's menus (its menu, its system menu, the menu its MDI client
// switches to) are ever listed: a menu handle outlives nothing, and a
// destroyed menu's handle may come back as another window's menu, which must
// not get our brush. Every listed menu has either the system's brush or the
// one brush kept here, which lives as long as a listed menu may use it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32/Gdi.h"

namespace quorvane {

class MenuColours {
public:
    MenuColours() = default;
    MenuColours(const MenuColours&) = delete;
    MenuColours& operator=(const MenuColours&) = delete;
    ~MenuColours() { ReleaseAll(); }

    // Gives `menu` and its submenus the skin's menu colour (-1: the system's)
    // and lists it. A new colour goes to every listed menu.
    void Colour(HMENU menu, std::int32_t skinColour);
    // A menu the window gave up: it gets the system's colour back and leaves the list.
    void Forget(HMENU menu);
    // Every listed menu still alive gets the system's colour back, before
    // the brush is deleted.
    void ReleaseAll();

    std::size_t Count() const { return menus_.size(); }

private:
    HBRUSH Brush(COLORREF colour);
    void ForgetDeadMenus();

    gdi::Brush brush_;
    COLORREF brushColour_ = 0;
    std::vector<HMENU> menus_;
};

}  // namespace quorvane
