// Settings of the encoder: quality and quantization tables, sampling
// factors, comment.
#include "jpeg/cJpeg.h"

#include <algorithm>
#include <cmath>

#include "jpeg/EncoderState.h"
#include "jpeg/JpegTables.h"
#include "jpeg/Latin1.h"
#include "platform/NumberedError.h"

namespace quorvane {
namespace {

using jpeg::kZigZagIndex;

// Fills both multiplier arrays from the stored values, which are held in zig-zag order: for each
// natural position r*8+c, k is its zig-zag slot. The multiplier is the AAN row and column scales
// over q. It is stored at k and at r*8+c. Any value outside 1 to 255 throws number 1, possibly
// after earlier entries were already rewritten.
void PrepareQuantTable(jpeg::QuantTable& table) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int k = kZigZagIndex[r * 8 + c];
            const int q = table.values[k];
            if (q < 1 || q > 255) throw NumberedError(1, "Bad Quantization Table");
            table.multipliers[k] = static_cast<float>(jpeg::kAanScale[r] * jpeg::kAanScale[c] / q);
            table.naturalMultipliers[r * 8 + c] = table.multipliers[k];
        }
}

// base is in natural order and values in zig-zag order. Example with base 14 and scale 50: the
// numerator is 750, value 7, twiceRemainder 100. That is a tie and 7 is odd, so the value becomes
// 8, where truncation would give 7.
void ScaleTable(const std::array<std::uint8_t, 64>& base, int scale, jpeg::QuantTable& table) {
    for (int n = 0; n < 64; ++n) {
        // (base·S + 50) / 100 exactly, ties to even: compare twice the remainder.
        // Kept: not libjpeg's truncation; the tables, and every file, stay as they were.
        const long numerator = long(base[n]) * scale + 50;
        long value = numerator / 100;
        const long twiceRemainder = 2 * (numerator % 100);
        if (twiceRemainder > 100 || (twiceRemainder == 100 && value % 2 != 0)) ++value;
        // The clamp keeps every value inside the range PrepareQuantTable accepts, so SetQuality
        // never makes it throw.
        table.values[kZigZagIndex[n]] = static_cast<std::int16_t>(std::clamp(value, 1L, 255L));
    }
}

void ValidateFactor(std::int32_t factor) {
    if (factor < 1 || factor > 4) throw NumberedError(1, "Invalid Sampling Value");
}

}  // namespace

// The defaults are 4:2:0 (Y at 2×2, chroma at 1×1) and quality 75, so a fresh encoder already has
// components and prepared tables.
cJpeg::cJpeg() : state_(std::make_unique<State>()) {
    SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    SetQuality(75);
}

cJpeg::~cJpeg() = default;

std::int32_t cJpeg::Quality() const { return state_->quality; }

void cJpeg::SetReleasesSampledRows(bool releases) { state_->releasesSampledRows = releases; }

// Out-of-range qualities return before anything changes, keeping the previous tables.
void cJpeg::SetQuality(std::int32_t vData) {
    if (vData < 1 || vData > 100) return;
    state_->quality = vData;
    // Kept: 5000 / q rounded ties to even, where libjpeg truncates; see ScaleTable.
    const int scale = vData < 50 ? static_cast<int>(std::nearbyint(5000.0 / vData)) : 200 - 2 * vData;
    ScaleTable(jpeg::kLuminanceBase, scale, state_->quant[0]);
    ScaleTable(jpeg::kChrominanceBase, scale, state_->quant[1]);
    // Preparation must follow scaling, because the multipliers are derived from the freshly scaled
    // values.
    PrepareQuantTable(state_->quant[0]);
    PrepareQuantTable(state_->quant[1]);
}

void cJpeg::SetSamplingFrequencies(std::int32_t H1, std::int32_t V1, std::int32_t H2, std::int32_t V2,
                                   std::int32_t H3, std::int32_t V3) {
    ValidateFactor(H1);
    ValidateFactor(V1);
    std::vector<jpeg::Component> components;
    // Any nonzero chroma factor selects colour. All four are then validated, so a zero among them
    // throws before state_ is touched.
    if (H2 != 0 || V2 != 0 || H3 != 0 || V3 != 0) {
        for (std::int32_t factor : {H2, H3, V2, V3}) ValidateFactor(factor);
        components.resize(3);
        components[0].h = H1, components[0].v = V1, components[0].quantTable = 0;
        components[1].h = H2, components[1].v = V2, components[1].quantTable = 1;
        components[2].h = H3, components[2].v = V3, components[2].quantTable = 1;
    } else {
        components.resize(1);  // greyscale: one component at 1×1
    }
    state_->components = std::move(components);
    // The maxima start at 1 and take every component's factors. With the defaults 2,2,1,1,1,1 they
    // come out as 2 and 2.
    state_->hMax = state_->vMax = 1;
    for (const jpeg::Component& c : state_->components) {
        state_->hMax = std::max(state_->hMax, c.h);
        state_->vMax = std::max(state_->vMax, c.v);
    }
}

const std::string& cJpeg::Comment() const { return state_->comment; }

void cJpeg::SetComment(std::string_view Value) {
    // The limit counts characters as CharacterCount counts them, not UTF-8 bytes. On failure the
    // old comment stays.
    if (jpeg::CharacterCount(Value) > 65533) throw NumberedError(1, "Illegal Comment Length");
    state_->comment = std::string(Value);
}

std::vector<std::int16_t> cJpeg::QuantizationTable(int table) const {
    // at() throws std::out_of_range for an index outside the tables; a negative index converts to
    // a huge size_t and throws too. The copy keeps zig-zag order.
    const auto& values = state_->quant.at(static_cast<std::size_t>(table)).values;
    return std::vector<std::int16_t>(values.begin(), values.end());
}

}  // namespace quorvane
