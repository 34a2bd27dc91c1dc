// Constant tables of the encoder (ITU-T T.81 and the AAN forward DCT).
#pragma once

#include <array>
#include <cstdint>

namespace quorvane::jpeg {

// For each natural (row-major) position of an 8×8 block, its index in the
// zig-zag sequence of T.81 Figure A.6, built by walking the diagonals.
constexpr std::array<std::uint8_t, 64> MakeZigZagIndex() {
    std::array<std::uint8_t, 64> index{};
    int row = 0, column = 0, direction = 1;  // +1: up and to the right
    for (int sequence = 0; sequence < 64; ++sequence) {
        index[row * 8 + column] = static_cast<std::uint8_t>(sequence);
        row -= direction;
        column += direction;
        if (column >= 8) {
            column = 7, row += 2, direction = -1;
        } else if (row >= 8) {
            row = 7, column += 2, direction = 1;
        } else if (column < 0) {
            column = 0, direction = 1;
        } else if (row < 0) {
            row = 0, direction = -1;
        }
    }
    return index;
}
inline constexpr std::array<std::uint8_t, 64> kZigZagIndex = MakeZigZagIndex();

// The inverse: the natural position of each zig-zag index.
constexpr std::array<std::uint8_t, 64> MakeNaturalOrder() {
    std::array<std::uint8_t, 64> natural{};
    const auto index = MakeZigZagIndex();
    for (int n = 0; n < 64; ++n) natural[index[n]] = static_cast<std::uint8_t>(n);
    return natural;
}
inline constexpr std::array<std::uint8_t, 64> kNaturalOrder = MakeNaturalOrder();

// T.81 Table K.1 (luminance) and K.2 (chrominance), in natural order.
inline constexpr std::array<std::uint8_t, 64> kLuminanceBase = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
inline constexpr std::array<std::uint8_t, 64> kChrominanceBase = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// f[k] = 1 / (√8 · a[k]), a[0] = 1, a[k] = √2 · cos(kπ/16): the scale the AAN
// transform leaves on each frequency, undone by the quantizer multipliers.
inline constexpr std::array<double, 8> kAanScale = {
    0.353553390593273, 0.25489778955208,  0.270598050073098, 0.300672443467523,
    0.353553390593273, 0.449988111568207, 0.653281482438186, 1.28145772387074};

// AAN rotation constants (double precision; products are rounded to single
// precision when stored).
inline constexpr double kC4 = 0.707106781186548;
inline constexpr double kC6 = 0.382683432365091;
inline constexpr double kC2MinusC6 = 0.541196100146196;
inline constexpr double kC2PlusC6 = 1.30656296487638;

// Colour conversion (single precision): Y with the level shift, Cb, Cr.
struct ColourRow {
    float red, green, blue, offset;
};
inline constexpr std::array<ColourRow, 3> kColourRows = {{
    {0.299f, 0.587f, 0.114f, -128.0f},
    {-0.16874f, -0.33126f, 0.5f, 0.0f},
    {0.5f, -0.41869f, -0.08131f, 0.0f},
}};

}  // namespace quorvane::jpeg
