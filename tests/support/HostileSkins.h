// Skin files made to cost time or overflow arithmetic: each a copy of a
// working skin with one part made hostile, written by our own writer. The
// skin benchmark times them; the tests check what the engine makes of them.
// The painters they are made with serve tests that need a hostile piece of
// their own.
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

// `base` with a picture at least `width` x `height`; the base picture stays
// in the top-left corner, the rest is filled with `fill`.
Skin WidenedSkin(const Skin& base, int width, int height, Rgb fill = Rgb{90, 100, 120});

// The rectangle of the skin's picture at (x, y) painted as a checkerboard of
// single pixels, every other one the key colour; returns the rectangle.
SkinRect PaintCheckerboard(Skin& skin, int x, int y, int width, int height);

}  // namespace quorvane
