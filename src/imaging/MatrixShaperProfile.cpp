/*
 * Reads the RGB colorants and tone curves of a matrix-and-curves ICC profile and converts 24-bit
 * blue-green-red pixels to sRGB with them. Read looks up tags through IccBytes, samples each curve
 * at 256 points into linear_, and multiplies a fixed D50-to-linear-sRGB matrix by the colorant
 * matrix into toSrgb_. Convert then takes each pixel through those two tables and a shared
 * 65536-entry sRGB encoding table. IsSrgb runs Convert over ColourCubeGrid's samples, and
 * JpegIccProfile reassembles the profile bytes a JPEG carries before Read sees them.
 */
#include "imaging/MatrixShaperProfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/JpegSegments.h"

namespace quorvane {
namespace {

// Big-endian reads over the profile bytes, with Has as the bounds test the readers make before
// reading; it compares by subtraction, so at + count is never computed and cannot overflow.
class IccBytes {
public:
    explicit IccBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Has(std::size_t at, std::size_t count) const { return at <= bytes_.size() && bytes_.size() - at >= count; }
    std::uint32_t U16(std::size_t at) const { return std::uint32_t(bytes_[at]) << 8 | bytes_[at + 1]; }
    std::uint32_t U32(std::size_t at) const { return U16(at) << 16 | U16(at + 2); }
    // A signed 16.16 fixed-point value: 0x00010000 reads as 1.0 and 0xFFFF0000 as -1.0.
    double S15Fixed16(std::size_t at) const { return static_cast<std::int32_t>(U32(at)) / 65536.0; }
    bool Is(std::size_t at, const char* signature) const { return Has(at, 4) && std::memcmp(&bytes_[at], signature, 4) == 0; }

    // Where a tag's data is, or nothing.
    std::optional<std::pair<std::size_t, std::size_t>> Tag(const char* signature) const {
        // The tag count sits at offset 128, after the 128-byte header, and the 12-byte entries
        // (signature, offset, size) follow from 132; the loop also stops at the first entry that
        // would run past the bytes, so a huge count reads no further.
        if (!Has(128, 4)) return {};
        const std::uint32_t count = U32(128);
        for (std::uint32_t i = 0; i < count && Has(132 + 12 * std::size_t(i), 12); ++i) {
            const std::size_t entry = 132 + 12 * std::size_t(i);
            if (!Is(entry, signature)) continue;
            const std::size_t offset = U32(entry + 4), size = U32(entry + 8);
            // The first entry with the signature decides: if its data runs past the bytes or is
            // shorter than the 8-byte type signature and reserved field, the tag counts as absent
            // and no later entry is tried.
            if (!Has(offset, size) || size < 8) return {};
            return std::pair{offset, size};
        }
        return {};
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// A colorant tag (XYZType): the colour's X, Y and Z in the connection space.
std::optional<std::array<double, 3>> ReadXyz(const IccBytes& icc, const char* signature) {
    const auto tag = icc.Tag(signature);
    // 20 bytes: type signature and reserved field, then X, Y and Z as s15Fixed16 at 8, 12 and 16.
    if (!tag || tag->second < 20 || !icc.Is(tag->first, "XYZ ")) return {};
    return std::array<double, 3>{icc.S15Fixed16(tag->first + 8), icc.S15Fixed16(tag->first + 12),
                                 icc.S15Fixed16(tag->first + 16)};
}

// A tone curve (curveType or parametricCurveType) sampled at the 256 stored values.
std::optional<std::array<float, 256>> ReadCurve(const IccBytes& icc, const char* signature) {
    const auto tag = icc.Tag(signature);
    if (!tag) return {};
    const auto [at, size] = *tag;
    std::array<float, 256> curve{};
    if (icc.Is(at, "curv")) {
        if (size < 12) return {};
        const std::size_t count = icc.U32(at + 8);
        // The count 16-bit entries after the 12-byte head must lie both within the profile bytes
        // and within the tag's own size.
        if (!icc.Has(at + 12, 2 * count) || 12 + 2 * count > size) return {};
        for (int i = 0; i < 256; ++i) {
            const double x = i / 255.0;
            double y;
            if (count == 0) {
                y = x;
            } else if (count == 1) {
                y = std::pow(x, icc.U16(at + 12) / 256.0);  // a gamma in u8Fixed8
            } else {  // a table, read between its entries
                // Linear interpolation between neighbouring entries: with 3 entries, x = 0.75
                // gives position 1.5, below 1 and t 0.5, the mean of entries 1 and 2; capping
                // below at count - 2 makes x = 1 take the last entry with t = 1 instead of reading
                // past it.
                const double position = x * double(count - 1);
                const std::size_t below = std::min<std::size_t>(static_cast<std::size_t>(position), count - 2);
                const double t = position - double(below);
                y = ((1 - t) * icc.U16(at + 12 + 2 * below) + t * icc.U16(at + 14 + 2 * below)) / 65535.0;
            }
            // Clamped to [0, 1]; a NaN fails y >= 0 and becomes 0.
            curve[static_cast<std::size_t>(i)] = static_cast<float>(y >= 0 ? std::min(y, 1.0) : 0.0);
        }
        return curve;
    }
    if (icc.Is(at, "para")) {
        if (size < 12) return {};
        const std::uint32_t function = icc.U16(at + 8);
        static constexpr int kParameters[] = {1, 3, 4, 5, 7};
        // Function types 0 to 4 store 1, 3, 4, 5 and 7 parameters after the 12-byte head; any
        // other type gives no curve.
        if (function > 4 || size < 12 + 4 * std::size_t(kParameters[function])) return {};
        // Parameters a type does not store keep these defaults (g and a at 1, the rest 0); each
        // case below uses only the parameters its type reads.
        double p[7] = {1, 1, 0, 0, 0, 0, 0};
        for (int i = 0; i < kParameters[function]; ++i) p[i] = icc.S15Fixed16(at + 12 + 4 * std::size_t(i));
        const double g = p[0], a = p[1], b = p[2], c = p[3], d = p[4], e = p[5], f = p[6];
        for (int i = 0; i < 256; ++i) {
            const double x = i / 255.0;
            double y;
            switch (function) {
            case 0: y = std::pow(x, g); break;
            case 1: y = x >= -b / a ? std::pow(a * x + b, g) : 0; break;
            case 2: y = x >= -b / a ? std::pow(a * x + b, g) + c : c; break;
            case 3: y = x >= d ? std::pow(a * x + b, g) : c * x; break;
            default: y = x >= d ? std::pow(a * x + b, g) + e : c * x + f; break;
            }
            curve[static_cast<std::size_t>(i)] = static_cast<float>(y >= 0 ? std::min(y, 1.0) : 0.0);
        }
        return curve;
    }
    return {};
}

// Linear sRGB to its stored values, finely enough that every output rounds
// as the curve itself would.
const std::array<std::uint8_t, 65536>& SrgbEncoding() {
    // Built once on first use as a function-local static and shared by every profile; Convert
    // indexes it by linear value times 65535 rounded, so 0.5 reads entry 32768.
    static const std::array<std::uint8_t, 65536> table = [] {
        std::array<std::uint8_t, 65536> t{};
        for (std::size_t i = 0; i < t.size(); ++i) {
            const double c = i / 65535.0;
            const double v = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
            t[i] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        }
        return t;
    }();
    return table;
}

}  // namespace

std::optional<MatrixShaperProfile> MatrixShaperProfile::Read(std::span<const std::uint8_t> bytes) {
    const IccBytes icc(bytes);
    // The header must be complete through the tag count at 128, with RGB as the colour space at
    // offset 16 and XYZ as the connection space at 20.
    if (!icc.Has(0, 132) || !icc.Is(16, "RGB ") || !icc.Is(20, "XYZ ")) return {};
    const auto red = ReadXyz(icc, "rXYZ"), green = ReadXyz(icc, "gXYZ"), blue = ReadXyz(icc, "bXYZ");
    const auto redCurve = ReadCurve(icc, "rTRC"), greenCurve = ReadCurve(icc, "gTRC"), blueCurve = ReadCurve(icc, "bTRC");
    // All six tags are required; a profile lacking any, or with a curve of another type, gives
    // nothing.
    if (!red || !green || !blue || !redCurve || !greenCurve || !blueCurve) return {};
    MatrixShaperProfile profile;
    profile.linear_ = {*redCurve, *greenCurve, *blueCurve};
    // D50 connection space to linear sRGB (the sRGB primaries adapted to D50 by Bradford, inverted).
    static constexpr double kFromD50[3][3] = {{3.1338561, -1.6168667, -0.4906146},
                                              {-0.9787684, 1.9161415, 0.0334540},
                                              {0.0719453, -0.2289914, 1.4052427}};
    // toSrgb_ is kFromD50 times M, where column j of M is colorant j's XYZ; colorants[column][k]
    // is M[k][column], so each sum is a row of kFromD50 times a column of M.
    const std::array<std::array<double, 3>, 3> colorants = {*red, *green, *blue};  // columns of the profile's matrix
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += kFromD50[row][k] * colorants[column][k];
            profile.toSrgb_[row][column] = sum;
        }
    return profile;
}

void MatrixShaperProfile::Convert(const std::uint8_t* bgr, std::uint8_t* out) const {
    // All three inputs are read before any output byte is written, which lets out be the same
    // pixel as bgr, as ConvertToSrgb passes it; bytes come as blue, green, red, so bgr[2] is red.
    const double r = linear_[0][bgr[2]], g = linear_[1][bgr[1]], b = linear_[2][bgr[0]];
    const auto& encode = SrgbEncoding();
    for (int channel = 0; channel < 3; ++channel) {
        double v = toSrgb_[channel][0] * r + toSrgb_[channel][1] * g + toSrgb_[channel][2] * b;
        v = v >= 0 ? std::min(v, 1.0) : 0.0;  // out of gamut clipped; a nonsense profile's NaN as black
        // Channel 0 is red and goes to out[2], keeping the blue-green-red order.
        out[2 - channel] = encode[static_cast<std::size_t>(std::lround(v * 65535))];
    }
}

bool MatrixShaperProfile::IsSrgb() const {
    // 33 levels a channel (0, 8, ..., 248, then 256 clamped to 255), so 35937 colours; one coming
    // back a single step different rejects the profile.
    const std::vector<std::uint8_t> grid = ColourCubeGrid(false);
    std::uint8_t out[3];
    for (std::size_t i = 0; i < grid.size(); i += 3) {
        Convert(&grid[i], out);
        if (std::memcmp(&grid[i], out, 3) != 0) return false;
    }
    return true;
}

std::vector<std::uint8_t> ColourCubeGrid(bool withAlpha) {
    std::vector<std::uint8_t> grid;
    // Blue in the outer loop and red in the inner, so consecutive samples differ first in red.
    for (int b = 0; b <= 256; b += 8)
        for (int g = 0; g <= 256; g += 8)
            for (int r = 0; r <= 256; r += 8) {
                grid.insert(grid.end(), {static_cast<std::uint8_t>(std::min(b, 255)),
                                         static_cast<std::uint8_t>(std::min(g, 255)),
                                         static_cast<std::uint8_t>(std::min(r, 255))});
                if (withAlpha) grid.push_back(255);
            }
    return grid;
}

void MatrixShaperProfile::ConvertToSrgb(DibBitmap& picture) const {
    // Pictures of any other bit depth are left untouched.
    if (picture.bitCount() != 24) return;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        std::uint8_t* pixel = picture.row(y);
        for (std::int32_t x = 0; x < picture.width(); ++x, pixel += 3) Convert(pixel, pixel);
    }
}

std::vector<std::uint8_t> JpegIccProfile(std::span<const std::uint8_t> jpeg) {
    std::vector<std::vector<std::uint8_t>> pieces;
    bool damaged = false;
    ForEachJpegHeaderSegment(jpeg, [&](int marker, std::span<const std::uint8_t> segment) {
        // Only APP2 segments beginning with the 12-byte identifier, its NUL included, and holding
        // at least one profile byte after the sequence number and count are taken; others are
        // skipped without ending the walk.
        if (marker != 0xE2 || segment.size() <= 14 || std::memcmp(segment.data(), "ICC_PROFILE\0", 12) != 0) return true;
        const std::size_t number = segment[12], count = segment[13];
        // The first piece fixes how many there are; later ones must agree, carry a number from 1
        // to that count and not repeat one, or the walk stops and nothing is returned.
        if (pieces.empty()) pieces.resize(count);
        if (count == 0 || number == 0 || number > count || pieces.size() != count || !pieces[number - 1].empty()) {
            damaged = true;
            return false;
        }
        pieces[number - 1].assign(segment.begin() + 14, segment.end());
        return true;
    });
    // Pieces may come in any order, each landing in its numbered slot; a slot left empty, say
    // piece 2 of 3 never seen, gives nothing, and a JPEG without such segments gives an empty
    // vector too.
    if (damaged) return {};
    std::vector<std::uint8_t> profile;
    for (const auto& piece : pieces) {
        if (piece.empty()) return {};
        profile.insert(profile.end(), piece.begin(), piece.end());
    }
    return profile;
}

}  // namespace quorvane
