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

}  // namespace quorvane
