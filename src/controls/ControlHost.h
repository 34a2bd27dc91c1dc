// What a control asks of the window that holds it: whether it runs (or is
// being designed), its ambient font and background colour, and a word when
// a setting changed so that a designer saves it. A control without a host
// runs, with the default ambient font and the button-face colour.
#pragma once

#include <string_view>

#include "controls/ColourValue.h"
#include "controls/FontDescription.h"

namespace quorvane {

class ControlHost {
public:
    virtual ~ControlHost() = default;
    virtual bool UserMode() const { return true; }
    virtual FontDescription AmbientFont() const { return FontDescription{"MS Sans Serif", 8.25}; }
    virtual ColourValue AmbientBackColor() const { return kSystemButtonFace; }
    virtual void PropertyChanged(std::string_view /*key*/) {}
};

}  // namespace quorvane
