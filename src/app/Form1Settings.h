// The saved settings of the main window's custom controls (its two shape
// buttons and three frame panels), as the property bags the controls load
// when the window opens.
#pragma once

#include <string_view>

#include "platform/PropertyBag.h"

namespace quorvane {

// Throws std::out_of_range for a name that is not one of the window's
// custom controls.
PropertyBag Form1Settings(std::string_view controlName);

// The look of the main window's shape buttons with another caption and
// picture (a resource id; 0 for none), for the program's other windows.
PropertyBag ProgramButtonSettings(const char* caption, int pictureResource);

}  // namespace quorvane
