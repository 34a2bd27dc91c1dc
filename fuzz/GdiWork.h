// What GDI is asked to do while some code runs: the drawing calls, the
// pixels they cover, the bitmaps, pattern brushes and region rectangles made.
// Counted at the program's own import table, which every call the program
// makes into gdi32, user32 and msimg32 goes through, so the counts are the
// same for the same input on any machine, however busy: a bound on them
// cannot fail because the machine is slow, as a bound on time does.
#pragma once

#include <cstdint>
#include <functional>

namespace quorvane::fuzz {

struct GdiWork {
    // Calls that change pixels: blits, fills, text, icons (DrawTextW's
    // measuring with DT_CALCRECT included, since it lays the text out).
    std::uint64_t drawingCalls = 0;
    // The pixels those calls write: each call's destination rectangle
    // clipped to the bitmap of the DC drawn on (a blit reads no more of its
    // source than it writes, once stretched).
    std::uint64_t pixels = 0;
    // The pixels of the bitmaps made (a new bitmap is memory to clear).
    std::uint64_t bitmapPixels = 0;
    std::uint64_t patternBrushes = 0;
    // Rectangles handed to the system to make regions, and the rectangles
    // of the regions combined (both inputs of each CombineRgn).
    std::uint64_t regionRects = 0;
    std::uint64_t mergedRects = 0;
};

// Runs `work` and returns what it asked of GDI. The first call redirects the
// program's imports of the counted functions; it throws std::runtime_error
// when the program imports a drawing function the counter does not know, so
// that no drawing goes uncounted.
GdiWork MeasureGdiWork(const std::function<void()>& work);

}  // namespace quorvane::fuzz
