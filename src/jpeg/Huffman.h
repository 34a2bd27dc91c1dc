// Optimal Huffman tables (T.81 Annex K.2) and the symbol statistics they are
// built from.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "jpeg/EncoderState.h"

namespace quorvane::jpeg {

// Index 256 is the reserved pseudo-symbol that keeps real codes from being all 1-bits.
using Frequencies = std::array<std::uint32_t, 257>;

// Size category of a DC difference or AC value: the bit count of |x|.
inline int Category(int value) { return std::bit_width(static_cast<unsigned>(std::abs(value))); }

// Bit k is set when zig-zag coefficient k of the block is nonzero.
std::uint64_t NonzeroMask(const std::int16_t* block);

// Adds the AC symbols of one block (64 zig-zag coefficients) to `counts`,
// exactly as the block will be coded.
void CountAcSymbols(const std::int16_t* block, std::uint32_t* counts);

// Builds BITS and HUFFVAL from `frequencies` and leaves every frequency 0.
void OptimizeHuffman(Frequencies& frequencies, HuffmanTable& table);

// Assigns the canonical code words; raises "Bad Huffman Table" when the table
// is inconsistent or names a symbol above `largestSymbol`.
void ExpandHuffman(HuffmanTable& table, int largestSymbol);

}  // namespace quorvane::jpeg
