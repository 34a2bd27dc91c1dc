// The game client's title screen, drawn from four kinds at once: the loading
// set (either of the two) as the background band, the headboard across the
// top and the footer across the bottom, each stretched from its own basis
// screen to the client's window (the kinds' placements).
//
// A picture shows as it should when it is placed once on a screen of the
// players' window shape and every kind is cut from its own region of that
// screen: the client's stretch then gives back the screen. Without a window
// shape, the screen is the loading basis, 1280 × 1024.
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

// The screen the picture is scaled onto when no window shape is given: the
// loading basis, so that the loading sets, the largest part of the screen,
// are cut from it 1:1.
inline constexpr int kTitleScreenWidth = 1280, kTitleScreenHeight = 1024;

// The band of a kind, or nothing for a kind the title screen does not show.
std::optional<TitleScreenBand> TitleScreenBandOf(const InterfaceKind& kind);

// `picture` placed by `fit` on a screen of width × height, as a player with a
// window of that size sees it.
DibBitmap FitOntoScreen(const DibBitmap& picture, const PictureFit& fit, int width, int height);

// The canvas of `kind` cut from `screen` (any size): the region the client
// covers with the kind on a window of the screen's size, scaled into the
// kind's canvas, which is the exact inverse of the client's stretch. Every
// kind has a region; the load screen's is the whole screen.
DibBitmap KindCanvasFromScreen(const DibBitmap& screen, const InterfaceKind& kind);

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
