// Internal state of cJpeg, shared by the encoder's units.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jpeg/cJpeg.h"
#include "platform/UninitialisedAllocator.h"

namespace quorvane::jpeg {

using CoefficientArray = std::vector<std::int16_t, UninitialisedAllocator<std::int16_t>>;  // fully overwritten

struct Component {
    std::int32_t id = 0;  // Ci
    std::int32_t h = 1, v = 1;
    std::int32_t quantTable = 0;
    // Blocks of 64 quantized coefficients in zig-zag order, in raster order
    // of the padded plane. Empty until sampled.
    CoefficientArray coefficients;
    // The DC coefficient of every block again, in the same order: the table
    // statistics walk these in scan order without touching the blocks.
    CoefficientArray dcValues;
    std::int32_t blocksWide = 0, blocksHigh = 0;
    // AC symbol counts of the real blocks, gathered while quantizing.
    std::array<std::uint32_t, 256> acCounts{};

    bool sampled() const { return !coefficients.empty(); }
    std::size_t blockCount() const { return coefficients.size() / 64; }
    int dcTable() const { return quantTable == 0 ? 0 : 1; }
    int acTable() const { return dcTable(); }
};

struct QuantTable {
    std::array<std::int16_t, 64> values{};        // zig-zag order
    std::array<float, 64> multipliers{};          // zig-zag order
    std::array<float, 64> naturalMultipliers{};   // the same, by natural position
};

struct HuffmanTable {
    std::array<std::uint8_t, 16> bits{};  // BITS: codes of each length 1..16
    std::vector<std::uint8_t> values;     // HUFFVAL
    std::array<std::uint8_t, 256> length{};  // 0: no code
    std::array<std::uint16_t, 256> code{};
};

}  // namespace quorvane::jpeg

namespace quorvane {

struct cJpeg::State {
    std::int32_t quality = 75;
    std::string comment;
    std::int32_t precision = 0;  // P
    std::int32_t width = 0, height = 0;  // X, Y
    std::vector<jpeg::Component> components;
    std::int32_t hMax = 1, vMax = 1;
    std::array<jpeg::QuantTable, 4> quant;
    bool releasesSampledRows = false;
};

}  // namespace quorvane
