#include "jpeg/Huffman.h"

#include <gtest/gtest.h>

#include <numeric>

#include "jpeg/BitWriter.h"
#include "platform/NumberedError.h"

namespace quorvane::jpeg {
namespace {

HuffmanTable Build(Frequencies frequencies, int largestSymbol = 255) {
    HuffmanTable table;
    OptimizeHuffman(frequencies, table);
    for (std::uint32_t f : frequencies) EXPECT_EQ(f, 0u) << "frequencies are left at zero";
    ExpandHuffman(table, largestSymbol);
    return table;
}

TEST(Huffman, SingleSymbolGetsTheOneBitCodeZero) {
    Frequencies f{};
    f[0] = 500;
    const HuffmanTable table = Build(f, 11);
    EXPECT_EQ(table.bits[0], 1);
    EXPECT_EQ(table.values, std::vector<std::uint8_t>{0});
    EXPECT_EQ(table.length[0], 1);
    EXPECT_EQ(table.code[0], 0);
}

TEST(Huffman, EqualCountsListSymbolsOfOneLengthInIncreasingOrder) {
    Frequencies f{};
    f[7] = f[3] = f[200] = f[9] = 10;
    const HuffmanTable table = Build(f);
    // Ties merge the larger symbol numbers first: the pseudo-symbol with 200,
    // then 9 with 7, leaving 3, 7, 9 at length 2 and 200 (with the removed
    // pseudo-symbol) at length 3.
    EXPECT_EQ(table.values, (std::vector<std::uint8_t>{3, 7, 9, 200}));
    EXPECT_EQ(table.bits[1], 3);
    EXPECT_EQ(table.bits[2], 1);
    // Canonical codes: 00, 01, 10, 110; the all-ones code 111 stays unused.
    EXPECT_EQ(table.code[3], 0b00);
    EXPECT_EQ(table.code[7], 0b01);
    EXPECT_EQ(table.code[9], 0b10);
    EXPECT_EQ(table.code[200], 0b110);
}

TEST(Huffman, CodeLengthsAreLimitedToSixteen) {
    Frequencies f{};
    // Fibonacci counts make the optimal tree as deep as there are symbols.
    std::uint32_t a = 1, b = 1;
    for (int symbol = 0; symbol < 30; ++symbol) {
        f[symbol] = a;
        const std::uint32_t c = a + b;
        a = b, b = c;
    }
    const HuffmanTable table = Build(f);
    double kraft = 0;
    int codes = 0;
    for (int l = 1; l <= 16; ++l) {
        kraft += table.bits[l - 1] / double(1 << l);
        codes += table.bits[l - 1];
    }
    EXPECT_EQ(codes, 30);
    EXPECT_LT(kraft, 1.0);  // room is left where the pseudo-symbol's code was
    for (int symbol = 0; symbol < 30; ++symbol) EXPECT_GE(table.length[symbol], 1);
    EXPECT_LE(table.length[0], 16);
    EXPECT_LE(table.length[29], table.length[0]);  // the most frequent is never longer
}

TEST(Huffman, ExpansionRejectsBadTables) {
    HuffmanTable tooLargeSymbol;
    tooLargeSymbol.bits[0] = 1;
    tooLargeSymbol.values = {12};
    HuffmanTable duplicate;
    duplicate.bits[1] = 2;
    duplicate.values = {3, 3};
    HuffmanTable overfull;
    overfull.bits[0] = 3;
    overfull.values = {0, 1, 2};
    HuffmanTable empty;
    for (HuffmanTable* table : {&tooLargeSymbol, &duplicate, &overfull, &empty}) {
        try {
            ExpandHuffman(*table, 11);
            ADD_FAILURE() << "accepted";
        } catch (const NumberedError& error) {
            EXPECT_EQ(error.number(), 1);
            EXPECT_STREQ(error.what(), "Bad Huffman Table");
        }
    }
}

TEST(Huffman, AcStatisticsCountRunsZrlAndEob) {
    struct Case {
        std::vector<std::pair<int, int>> values;  // (zig-zag index, value)
        std::vector<std::pair<int, int>> symbols;  // (symbol, count)
    };
    const Case cases[] = {
        {{}, {{0x00, 1}}},                                  // all zero: one EOB
        {{{17, 5}}, {{0xF0, 1}, {0x03, 1}, {0x00, 1}}},     // 16 zeros: one ZRL, then run 0
        {{{33, -1}}, {{0xF0, 2}, {0x01, 1}, {0x00, 1}}},    // 32 zeros: two ZRLs
        {{{1, 3}, {63, -300}}, {{0x02, 1}, {0xF0, 3}, {0xD9, 1}}},  // 61 zeros; last one nonzero: no EOB
    };
    for (const Case& c : cases) {
        std::int16_t block[64] = {};
        block[0] = 99;  // DC never counts here
        for (auto [index, value] : c.values) block[index] = static_cast<std::int16_t>(value);
        std::uint32_t counts[256] = {};
        CountAcSymbols(block, NonzeroMask(block), counts);
        std::uint32_t expectedTotal = 0;
        for (auto [symbol, count] : c.symbols) {
            EXPECT_EQ(counts[symbol], std::uint32_t(count)) << std::hex << symbol;
            expectedTotal += count;
        }
        EXPECT_EQ(std::accumulate(counts, counts + 256, 0u), expectedTotal);
    }
}

TEST(BitWriter, StuffsAfterFfAndPadsWithOnes) {
    ByteBuffer out(64);
    BitWriter bits(out);
    bits.Write(0xFF, 8);      // a full 0xFF byte
    bits.Write(0b101, 3);     // then 101 padded with 11111
    bits.Flush();
    bits.Write(0b1111, 4);    // 1111 padded with 1111 → 0xFF, stuffed too
    bits.Flush();
    EXPECT_EQ(out.Take(), (std::vector<std::uint8_t>{0xFF, 0x00, 0xBF, 0xFF, 0x00}));

    ByteBuffer tiny(2);
    BitWriter overflow(tiny);
    overflow.Write(0xFFFF, 16);
    EXPECT_THROW(overflow.Flush(), NumberedError);  // FF 00 FF needs three bytes

    // Whole words without 0xFF go out four bytes at a time, with the same result.
    ByteBuffer words(64);
    BitWriter wordWriter(words);
    wordWriter.Write(0x123456, 24);
    wordWriter.Write(0x78FF, 16);
    wordWriter.Write(0x1, 1);
    wordWriter.Flush();
    EXPECT_EQ(words.Take(), (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x78, 0xFF, 0x00, 0xFF, 0x00}));
}

}  // namespace
}  // namespace quorvane::jpeg
