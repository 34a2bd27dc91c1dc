// The game client's title screen, drawn from four kinds at once: the loading
// set (either of the two) as the background band, the headboard across the
// top and the footer across the bottom. Each kind's position is given on a
// basis screen of its own and stretched with it to the whole screen:
//
//   headboard  800 × 69   at y = 0   of an 800 × 600 basis
//   loading    1280 × 735 at y = 119 of a 1280 × 1024 basis
//   footer     800 × 100  at y = 500 of an 800 × 600 basis
//
// so one picture shows seamlessly across the screen when the picture is
// scaled once onto a screen and every kind is cut from its own band of it.
#pragma once

#include <optional>
#include <span>

#include "generate/InterfaceBuilder.h"
#include "generate/InterfaceKinds.h"
#include "imaging/Dib.h"

namespace quorvane {

struct TitleScreenBand {
    std::string_view kind;        // the kind's command-line name
    int basisWidth, basisHeight;  // the basis screen; the band spans its width
    int top;                      // first row of the band on the basis; the band is as high as the kind's canvas
};

// In the order the client draws them: the background first.
inline constexpr TitleScreenBand kTitleScreenBands[] = {
    {"loading1", 1280, 1024, 119},
    {"loading2", 1280, 1024, 119},
    {"headboard", 800, 600, 0},
    {"footer", 800, 600, 500},
};

// The screen the picture is scaled onto: the loading basis, so that the
// loading sets, the largest part of the screen, are cut from it 1:1.
inline constexpr int kTitleScreenWidth = 1280, kTitleScreenHeight = 1024;

// The band of a kind, or nothing for a kind the title screen does not show.
std::optional<TitleScreenBand> TitleScreenBandOf(const InterfaceKind& kind);

// `picture` scaled by `fit` onto a screen of kTitleScreenWidth × kTitleScreenHeight.
DibBitmap FitOntoTitleScreen(const DibBitmap& picture, const PictureFit& fit);

// The canvas of a title-screen kind cut from `screen` (any size): the screen
// is brought to the kind's basis and the band is copied from it.
DibBitmap TitleScreenCanvas(const DibBitmap& screen, const InterfaceKind& kind);

// The title screen at width × height as the client lays it out, from the
// canvases of the headboard, a loading set and the footer. Each band covers
// the pixels whose centres lie in it, later bands over earlier ones; the
// canvases are sampled bilinearly, their edges repeated. The bands leave a
// sliver of less than 1/500 of the height between the headboard and the
// loading band (69/600 < 119/1024); a row whose centre falls into it shows
// the nearer band.
DibBitmap ComposeTitleScreen(const DibBitmap& headboard, const DibBitmap& loading, const DibBitmap& footer, int width,
                             int height);

}  // namespace quorvane
