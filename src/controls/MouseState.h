// The mouse buttons (1 left, 2 right, 4 middle) and shift keys (1 Shift,
// 2 Ctrl, 4 Alt) as the controls' events report them.
#pragma once

#include <windows.h>

#include <cstdint>

namespace quorvane {

inline std::int16_t ShiftState() {
    return static_cast<std::int16_t>((GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
                                     (GetKeyState(VK_MENU) < 0 ? 4 : 0));
}

// From the key state of a mouse message (MK_...).
inline std::int16_t ButtonsHeld(WPARAM keys) {
    return static_cast<std::int16_t>((keys & MK_LBUTTON ? 1 : 0) | (keys & MK_RBUTTON ? 2 : 0) |
                                     (keys & MK_MBUTTON ? 4 : 0));
}

}  // namespace quorvane
