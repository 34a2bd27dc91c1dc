// Skin files made to cost time or overflow arithmetic: each a copy of a
// working skin with one part made hostile, written by our own writer. The
// skin benchmark times them; the tests check what the engine makes of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "skin/SkinFile.h"

namespace quorvane {

struct HostileSkin {
    std::string name;
    std::string what;  // what is hostile about it, in a few words
    Skin skin;
};

// The variants of `base` (a valid skin, whose picture is kept in the top-left
// corner of each variant's picture).
std::vector<HostileSkin> MakeHostileSkins(const Skin& base);

}  // namespace quorvane
