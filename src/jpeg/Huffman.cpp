/*
 * Finds a block's nonzero coefficients, builds optimal BITS and HUFFVAL from symbol counts by T.81
 * Annex K, and assigns and checks canonical code words. OptimizeHuffman leaves its counts zero, so
 * each table needs fresh counts; ExpandHuffman reads only bits and values.
 */
#include "jpeg/Huffman.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "platform/NumberedError.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane::jpeg {

std::uint64_t NonzeroMask(const std::int16_t* block) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t zeros = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i + 8));
        // Equal lanes are all ones, which the signed pack keeps as 0xFF, so movemask gives one bit
        // per coefficient, set for zeros.
        const __m128i bytes = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
        zeros |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(bytes))) << (16 * i);
    }
    return ~zeros;
#else
    std::uint64_t mask = 0;
    for (int k = 0; k < 64; ++k)
        if (block[k] != 0) mask |= std::uint64_t(1) << k;
    return mask;
#endif
}

void OptimizeHuffman(Frequencies& frequencies, HuffmanTable& table) {
    constexpr int kSymbols = 257;
    std::array<int, kSymbols> codeSize{};
    std::array<int, kSymbols> next;  // the next symbol in the same subtree
    next.fill(-1);
    // Count 1 makes the pseudo-symbol take one of the longest codes, removed later.
    frequencies[256] = 1;

    // T.81 Figure K.1. Ties go to the larger symbol number for both V1 and V2.
    for (;;) {
        int v1 = -1, v2 = -1;
        for (int i = 0; i < kSymbols; ++i) {
            const std::uint32_t count = frequencies[i];
            if (count == 0) continue;
            if (v2 >= 0 && count > frequencies[v2]) continue;
            // A later symbol whose count equals v1's displaces v1; one that equals v2's replaces
            // v2.
            if (v1 < 0 || count <= frequencies[v1]) {
                v2 = v1;
                v1 = i;
            } else {
                v2 = i;
            }
        }
        // One subtree is left, the root; zeroing it leaves every frequency 0.
        if (v2 < 0) {
            if (v1 >= 0) frequencies[v1] = 0;  // the root
            break;
        }
        frequencies[v1] += frequencies[v2];
        frequencies[v2] = 0;
        // Each merge lengthens every code in both subtrees: walk v1's chain, append v2's chain to
        // it, then walk v2's.
        int symbol = v1;
        ++codeSize[symbol];
        while (next[symbol] >= 0) ++codeSize[symbol = next[symbol]];
        next[symbol] = v2;
        symbol = v2;
        ++codeSize[symbol];
        while (next[symbol] >= 0) ++codeSize[symbol = next[symbol]];
    }

    // Figure K.2: how many codes of each size.
    std::vector<int> bits(kSymbols + 1, 0);
    int longest = 0;
    for (int i = 0; i < kSymbols; ++i)
        if (codeSize[i] > 0) {
            ++bits[codeSize[i]];
            longest = std::max(longest, codeSize[i]);
        }

    // Figure K.3: limit code lengths to 16 bits by moving pairs of the
    // longest codes up, each pair replacing one shorter code's prefix.
    for (int i = longest; i > 16; --i) {
        while (bits[i] > 0) {
            int j = i - 2;
            while (j >= 1 && bits[j] == 0) --j;
            if (j < 1) throw NumberedError(1, "Bad Huffman Table");
            // The count of codes stays the same: two of length i and one of length j become one of
            // length i−1 and two of length j+1.
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    }
    // Remove the pseudo-symbol, which holds one of the longest codes.
    --bits[std::min(longest, 16)];

    for (int l = 1; l <= 16; ++l) table.bits[l - 1] = static_cast<std::uint8_t>(bits[l]);
    // Figure K.4: symbols by code size, then by value.
    table.values.clear();
    // Symbols are ordered by their sizes before limiting, and lengths come from the adjusted BITS
    // in this order, so sizes above 16 end up at 16 or fewer bits.
    for (int size = 1; size <= longest; ++size)
        for (int symbol = 0; symbol < 256; ++symbol)
            if (codeSize[symbol] == size) table.values.push_back(static_cast<std::uint8_t>(symbol));
}

void ExpandHuffman(HuffmanTable& table, int largestSymbol) {
    const NumberedError bad(1, "Bad Huffman Table");
    table.length.fill(0);
    table.code.fill(0);
    std::array<bool, 256> hasCode{};
    unsigned code = 0;
    std::size_t placed = 0;
    for (int l = 1; l <= 16; ++l) {
        const int count = table.bits[l - 1];
        if (placed + count > 256 || placed + count > table.values.size()) throw bad;
        for (int i = 0; i < count; ++i) {
            const int symbol = table.values[placed++];
            if (symbol > largestSymbol || hasCode[symbol]) throw bad;
            hasCode[symbol] = true;
            table.length[symbol] = static_cast<std::uint8_t>(l);
            table.code[symbol] = static_cast<std::uint16_t>(code++);
        }
        // code is the next unused code of length l, so reaching 1<<l means overflow or an
        // all-1-bits last code: one code of length 1 and two of length 2 give 0, 10, 11 and then
        // 4.
        if (code >= (1u << l)) throw bad;
        code <<= 1;
    }
    if (placed == 0) throw bad;
}

}  // namespace quorvane::jpeg

