#include "generate/TitleScreen.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvane {
namespace {

const InterfaceKind& Kind(std::string_view name) { return *KindByCliName(name); }

DibBitmap Flat(const InterfaceKind& kind, Rgb colour) {
    DibBitmap canvas(kind.canvasWidth, kind.canvasHeight, 24);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) canvas.SetPixel(x, y, colour);
    return canvas;
}

// Which kind shows in each row, worked out from the bands by hand: a row
// belongs to the band that holds its centre, the footer over the loading
// band; the sliver between the headboard (ends at 69/600) and the loading
// band (starts at 119/1024) goes to the nearer one.
TEST(TitleScreen, EachRowShowsTheKindTheClientDrawsThere) {
    const Rgb red{200, 0, 0}, green{0, 200, 0}, blue{0, 0, 200};
    const DibBitmap headboard = Flat(Kind("headboard"), red), loading = Flat(Kind("loading1"), green),
                    footer = Flat(Kind("footer"), blue);
    const struct {
        int width, height;
        int lastHeadboardRow, firstFooterRow;  // the loading band lies between
    } cases[] = {
        // 69/600·1024 = 117.76: row 117's centre is above it; row 118's centre
        // (118.5) is nearer 119 than 117.76. 500/600·1024 = 853.33.
        {1280, 1024, 117, 853},
        // 69 exactly; row 69's centre 69.5 is nearer 69.73 than 69. The
        // loading band ends at 500.39, the footer starts at 500.
        {800, 600, 68, 500},
        // 124.2, and the loading band starts at 125.5: row 124's centre is
        // nearer the headboard. The footer starts at 900, over the loading
        // band's end at 900.7.
        {1920, 1080, 124, 900},
    };
    for (const auto& c : cases) {
        const DibBitmap screen = ComposeTitleScreen(headboard, loading, footer, c.width, c.height);
        ASSERT_EQ(screen.width(), c.width);
        ASSERT_EQ(screen.height(), c.height);
        for (int y = 0; y < c.height; ++y) {
            const Rgb expected = y <= c.lastHeadboardRow ? red : y >= c.firstFooterRow ? blue : green;
            ASSERT_EQ(screen.PixelAt(0, y), expected) << c.width << "x" << c.height << ", row " << y;
            ASSERT_EQ(screen.PixelAt(c.width - 1, y), expected) << c.width << "x" << c.height << ", row " << y;
        }
    }
}

// On a screen whose rows count in steps of two (modulo 256), each canvas row
// holds the average of the screen rows its band covers: the loading band 1:1
// from row 119, the headboard and footer from rows 1024/600 high.
TEST(TitleScreen, KindsAreCutFromTheirBandsOfTheScreen) {
    DibBitmap screen(kTitleScreenWidth, kTitleScreenHeight, 24);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) screen.SetPixel(x, y, {static_cast<std::uint8_t>(2 * y), 0, 0});
    const double step = 1024.0 / 600;

    const DibBitmap loading = KindCanvasFromScreen(screen, Kind("loading2"));
    ASSERT_EQ(loading.width(), 1280);
    ASSERT_EQ(loading.height(), 735);
    for (int r = 0; r < 735; ++r) ASSERT_EQ(loading.PixelAt(640, r).red, 2 * (119 + r) % 256) << "loading row " << r;

    const struct {
        const char* kind;
        int basisTop;
    } bands[] = {{"headboard", 0}, {"footer", 500}};
    for (const auto& band : bands) {
        const DibBitmap canvas = KindCanvasFromScreen(screen, Kind(band.kind));
        ASSERT_EQ(canvas.width(), 800);
        for (int r = 0; r < canvas.height(); ++r) {
            // The mean of the screen's values over [top, bottom), each screen
            // row weighted by how much of it lies inside.
            const double top = (band.basisTop + r) * step, bottom = top + step;
            double sum = 0;
            for (int y = static_cast<int>(top); y < bottom; ++y)
                sum += (2 * y % 256) * (std::min(bottom, y + 1.0) - std::max(top, double(y)));
            EXPECT_NEAR(canvas.PixelAt(400, r).red, sum / step, 0.75) << band.kind << " row " << r;
        }
    }
}

}  // namespace
}  // namespace quorvane
