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

// Walks the AC part of a block (64 zig-zag coefficients) as T.81 F.1.2.2
// codes it: visit(symbol, value, size) for every run/size symbol with its
// value, ZRL (0xF0) for each run of 16 zeros before a value, and EOB (0x00)
// when the block ends in zeros. One definition serves counting and coding.
// `nonzero` is the block's NonzeroMask.
template <class Visit>
inline void ForEachAcSymbol(const std::int16_t* block, std::uint64_t nonzero, Visit&& visit) {
    nonzero &= ~std::uint64_t(1);
    int previous = 0;
    while (nonzero) {
        const int k = std::countr_zero(nonzero);
        nonzero &= nonzero - 1;
        int run = k - previous - 1;
        for (; run > 15; run -= 16) visit(0xF0, 0, 0);
        const int size = Category(block[k]);
        visit(run * 16 + size, int(block[k]), size);
        previous = k;
    }
    if (previous != 63) visit(0x00, 0, 0);
}

template <class Visit>
inline void ForEachAcSymbol(const std::int16_t* block, Visit&& visit) {
    ForEachAcSymbol(block, NonzeroMask(block), visit);
}

// Adds the AC symbols of one block, whose NonzeroMask is `nonzero`, to `counts`.
inline void CountAcSymbols(const std::int16_t* block, std::uint64_t nonzero, std::uint32_t* counts) {
    ForEachAcSymbol(block, nonzero, [counts](int symbol, int, int) { ++counts[symbol]; });
}

// Builds BITS and HUFFVAL from `frequencies` and leaves every frequency 0.
void OptimizeHuffman(Frequencies& frequencies, HuffmanTable& table);

// Assigns the canonical code words; raises "Bad Huffman Table" when the table
// is inconsistent or names a symbol above `largestSymbol`.
void ExpandHuffman(HuffmanTable& table, int largestSymbol);

}  // namespace quorvane::jpeg
