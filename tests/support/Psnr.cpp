/*
 * Takes the mean squared error over every channel of every pixel (3 x width x height samples) and
 * turns it into decibels against a peak of 255. An error of 1 gives about 48.1 dB.
 */
#include "support/Psnr.h"

#include <cmath>
#include <stdexcept>

namespace quorvane::testing {

double Psnr(const DibBitmap& a, const DibBitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) throw std::invalid_argument("sizes differ");
    double squared = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Rgb p = a.PixelAt(x, y), q = b.PixelAt(x, y);
            const double dr = p.red - q.red, dg = p.green - q.green, db = p.blue - q.blue;
            squared += dr * dr + dg * dg + db * db;
        }
    const double mse = squared / (3.0 * a.width() * a.height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace quorvane::testing
