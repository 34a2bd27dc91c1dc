#include "platform/ByteReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace quorvane {
namespace {

int errorsMade = 0;
std::out_of_range PastTheEnd() {
    ++errorsMade;
    return std::out_of_range("past the end");
}

TEST(ByteReader, ReadsBothByteOrdersAtAnOffset) {
    const std::vector<std::uint8_t> bytes = {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A};
    const ByteReader in(bytes, PastTheEnd);
    EXPECT_EQ(in.U8(5), 0x9A);
    EXPECT_EQ(in.Le16(1), 0x3412);
    EXPECT_EQ(in.Be16(1), 0x1234);
    EXPECT_EQ(in.Le32(2), 0x9A785634u);
    EXPECT_EQ(in.Be32(2), 0x3456789Au);
    EXPECT_EQ(in.Bytes(4, 2).data(), bytes.data() + 4);
}

// Every read that reaches past the end throws the owner's error, and only
// such a read makes one; offsets near the top of size_t do not wrap round.
TEST(ByteReader, AReadPastTheEndThrowsTheOwnersError) {
    const std::vector<std::uint8_t> bytes(6, 0xFF);
    const ByteReader in(bytes, PastTheEnd);
    errorsMade = 0;
    EXPECT_EQ(in.Le32(2), 0xFFFFFFFFu);
    EXPECT_TRUE(in.Has(6, 0));
    EXPECT_EQ(errorsMade, 0);
    EXPECT_FALSE(in.Has(3, 4));
    EXPECT_FALSE(in.Has(SIZE_MAX, 2));
    EXPECT_THROW(in.U8(6), std::out_of_range);
    EXPECT_THROW(in.Le16(5), std::out_of_range);
    EXPECT_THROW(in.Be32(3), std::out_of_range);
    EXPECT_THROW(in.Bytes(SIZE_MAX, 2), std::out_of_range);
    EXPECT_THROW(in.Need(1, 6), std::out_of_range);
    EXPECT_EQ(errorsMade, 5);
}

}  // namespace
}  // namespace quorvane
