// The program's shape buttons from the keyboard: Space or Enter pressed and
// released on a button with the focus does what its click does. The control
// itself raises KeyDown and KeyUp for those keys and no Click.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "controls/ShapeButton.h"

namespace quorvane {

inline void ActivateOnKeys(ShapeButton& button, std::function<void()> action) {
    // The key pressed on this button, until it is released here.
    auto pressed = std::make_shared<std::int16_t>(0);
    // With Alt held the key is the system's (Alt+Space: the window menu).
    button.events.KeyDown = [pressed](std::int16_t& key, std::int16_t shift) {
        if ((key == VK_SPACE || key == VK_RETURN) && !(shift & 4)) *pressed = key;
    };
    button.events.KeyUp = [pressed, action = std::move(action)](std::int16_t& key, std::int16_t) {
        if (key == 0 || key != *pressed) return;
        *pressed = 0;
        action();
    };
}

}  // namespace quorvane
