// The skinned frame drawn onto a DC in window coordinates: the four sides
// from their pieces, the caption text and icon, the caption buttons in their
// states. The client area and the key colour's pixels are left untouched.
// Runs on a window's DC or on a canvas (tests).
#pragma once

#include <windows.h>

#include <array>
#include <string_view>

#include "skin/SkinFile.h"
#include "skin/SkinResources.h"

namespace quorvane {

// The caption buttons, and the states each is drawn in.
inline constexpr int kMinimizeButton = 0, kMaximizeButton = 1, kRestoreButton = 2, kCloseButton = 3;
inline constexpr int kButtonNormal = 0, kButtonHot = 1, kButtonPressed = 2, kButtonInactive = 3;

struct FrameLook {
    int width = 0, height = 0;
    bool active = true, maximized = false, minimized = false;
    bool sysMenu = true, minimizeBox = true, maximizeBox = true;
    std::wstring_view caption;
    HICON icon = nullptr;
    std::array<int, 4> buttonState{};  // minimize, maximize, restore, close: normal, hot, pressed, inactive
};

void PaintSkinFrame(HDC target, const SkinRecord& skin, const SkinResources& resources, const FrameLook& look);

}  // namespace quorvane
