#include "generate/TitleScreen.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

#include "imaging/Surface.h"

namespace quorvane {
namespace {

DibBitmap Resized(const DibBitmap& picture, int width, int height) {
    if (picture.width() == width && picture.height() == height) return picture;
    DibBitmap resized(width, height, 24, DibBitmap::Uninitialised);
    DrawingSurface from, to;
    from.SelectBitmap(const_cast<DibBitmap*>(&picture));
    to.SelectBitmap(&resized);
    to.SetStretchBltMode(kStretchHalftone);
    StretchBlt(&to, 0, 0, width, height, &from, 0, 0, picture.width(), picture.height());
    return resized;
}

// One band as the compositor places it: its canvas and its rows on a screen
// whose height is 1.
struct PlacedBand {
    const DibBitmap* canvas;
    double top, bottom;
};

// Where a destination sample falls on a canvas axis: the two source samples
// around it and the weight of the second, edges repeated.
struct Tap {
    int first, second;
    double weight;
};

Tap BilinearTap(double position, int length) {
    position = std::clamp(position, 0.0, double(length - 1));
    const int first = static_cast<int>(std::floor(position));
    const int second = std::min(first + 1, length - 1);
    return {first, second, position - first};
}

std::uint8_t Mix(double a, double b, double c, double d, double wx, double wy) {
    const double top = a + (b - a) * wx, bottom = c + (d - c) * wx;
    return static_cast<std::uint8_t>(std::lround(std::clamp(top + (bottom - top) * wy, 0.0, 255.0)));
}

// The band that shows at height `centre` (0 to 1): the last drawn that covers
// it, else the one whose edge is nearest.
const PlacedBand& BandAt(std::span<const PlacedBand> bands, double centre) {
    const PlacedBand* covering = nullptr;
    const PlacedBand* nearest = &bands.front();
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const PlacedBand& band : bands) {
        if (centre >= band.top && centre < band.bottom) covering = &band;
        const double distance = centre < band.top ? band.top - centre : centre - band.bottom;
        if (distance < nearestDistance) nearestDistance = distance, nearest = &band;
    }
    return covering ? *covering : *nearest;
}

}  // namespace

std::optional<TitleScreenBand> TitleScreenBandOf(const InterfaceKind& kind) {
    if (!kind.placement.titleScreen) return std::nullopt;
    return TitleScreenBand{kind.cliName, kind.placement.basisWidth, kind.placement.basisHeight, kind.placement.top};
}

DibBitmap FitOntoScreen(const DibBitmap& picture, const PictureFit& fit, int width, int height) {
    DibBitmap screen(width, height, 24);
    ScaleOntoCanvas(picture, screen, fit);
    return screen;
}

DibBitmap KindCanvasFromScreen(const DibBitmap& screen, const InterfaceKind& kind) {
    // Brought to the kind's basis, the screen holds the region at the
    // canvas's own scale; the region's fractional edges are weighted by the
    // resampler.
    const ScreenPlacement& placement = kind.placement;
    assert(placement.basisWidth == kind.canvasWidth && placement.top + kind.canvasHeight <= placement.basisHeight);
    const DibBitmap basis = Resized(screen, placement.basisWidth, placement.basisHeight);
    DibBitmap canvas(kind.canvasWidth, kind.canvasHeight, 24, DibBitmap::Uninitialised);
    DrawingSurface from, to;
    from.SelectBitmap(const_cast<DibBitmap*>(&basis));
    to.SelectBitmap(&canvas);
    BitBlt(&to, 0, 0, kind.canvasWidth, kind.canvasHeight, &from, 0, placement.top);
    return canvas;
}

DibBitmap ComposeTitleScreen(const DibBitmap& headboard, const DibBitmap& loading, const DibBitmap& footer, int width,
                             int height) {
    const InterfaceKind* kinds[] = {KindByCliName("loading1"), KindByCliName("headboard"), KindByCliName("footer")};
    const DibBitmap* canvases[] = {&loading, &headboard, &footer};
    std::vector<PlacedBand> bands;
    for (int i = 0; i < 3; ++i) {
        const TitleScreenBand band = *TitleScreenBandOf(*kinds[i]);
        if (canvases[i]->width() != kinds[i]->canvasWidth || canvases[i]->height() != kinds[i]->canvasHeight)
            throw std::invalid_argument(std::string(kinds[i]->cliName) + " canvas of the wrong size");
        bands.push_back({canvases[i], double(band.top) / band.basisHeight,
                         double(band.top + kinds[i]->canvasHeight) / band.basisHeight});
    }

    DibBitmap screen(width, height, 24, DibBitmap::Uninitialised);
    for (int y = 0; y < height; ++y) {
        const double centre = (y + 0.5) / height;
        const PlacedBand& band = BandAt(bands, centre);
        const DibBitmap& canvas = *band.canvas;
        // Pixel centres map to pixel centres: canvas row r spans [r, r + 1).
        const Tap down = BilinearTap((centre - band.top) / (band.bottom - band.top) * canvas.height() - 0.5,
                                     canvas.height());
        const std::uint8_t* upper = canvas.row(down.first);
        const std::uint8_t* lower = canvas.row(down.second);
        std::uint8_t* out = screen.row(y);
        for (int x = 0; x < width; ++x, out += 3) {
            const Tap across = BilinearTap((x + 0.5) * canvas.width() / width - 0.5, canvas.width());
            const std::uint8_t* a = upper + 3 * across.first;
            const std::uint8_t* b = upper + 3 * across.second;
            const std::uint8_t* c = lower + 3 * across.first;
            const std::uint8_t* d = lower + 3 * across.second;
            for (int k = 0; k < 3; ++k) out[k] = Mix(a[k], b[k], c[k], d[k], across.weight, down.weight);
        }
    }
    return screen;
}

}  // namespace quorvane
