/*
 * Tests for the table of interface kinds, each a canvas size cut into named tiles that a run
 * writes as separate files. They check that the tiles of every kind cover their canvas without
 * gaps or overlaps, and that the table holds the expected names, sizes, tile counts and order.
 * They also check how copy names are spelled, that the two loading kinds share everything but
 * their names, and which variant code each run procedure maps to a kind. All lookups go through
 * InterfaceKinds, KindByCliName and KindForRun.
 */
#include "generate/InterfaceKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

namespace quorvane {
namespace {

// Lower-cases a copy, passing each byte through unsigned char so std::tolower never gets a
// negative value for bytes above 127.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

TEST(InterfaceKinds, TilesCoverEachCanvasExactlyOnce) {
    for (const InterfaceKind& kind : InterfaceKinds()) {
        SCOPED_TRACE(std::string(kind.cliName));
        // One counter per canvas pixel, stored row by row; the headboard's 800×69 canvas gives
        // 55200 counters.
        std::vector<int> coverage(static_cast<std::size_t>(kind.canvasWidth * kind.canvasHeight), 0);
        for (const Tile& tile : kind.tiles) {
            // The bounds are checked first so that the counting below never indexes outside the
            // vector.
            ASSERT_GE(tile.x, 0);
            ASSERT_GE(tile.y, 0);
            ASSERT_LE(tile.x + tile.width, kind.canvasWidth) << tile.baseName;
            ASSERT_LE(tile.y + tile.height, kind.canvasHeight) << tile.baseName;
            for (int y = tile.y; y < tile.y + tile.height; ++y)
                for (int x = tile.x; x < tile.x + tile.width; ++x) ++coverage[y * kind.canvasWidth + x];
        }
        // Every counter must be exactly 1: a gap leaves a 0 and an overlap leaves 2 or more, and
        // either one lowers the count.
        EXPECT_EQ(std::count(coverage.begin(), coverage.end(), 1), static_cast<long>(coverage.size()))
            << "some pixel is covered by no tile or by several";
    }
}

TEST(InterfaceKinds, TableHoldsTheGameNamesAndSizes) {
    struct Expected {
        std::string_view cliName;
        int width, height;
        std::size_t tiles;
        std::string_view firstBase, lastBase;
        bool keepsCopies;
    };
    // The rows must follow the table's order, since kinds[i] is matched to expected[i] by
    // position.
    const Expected expected[] = {
        {"headboard", 800, 69, 2, "New_lo_back_01", "New_lo_back_02", false},
        {"loading1", 1280, 735, 6, "lo_back_im01", "lo_back_im06", false},
        {"loading2", 1280, 735, 6, "lo_back_s5_im01", "lo_back_s5_im06", false},
        {"footer", 800, 100, 2, "lo_back_s5_03", "lo_back_s5_04", false},
        {"load", 800, 600, 4, "LSBg01", "LSBg04", true},
    };
    const auto kinds = InterfaceKinds();
    ASSERT_EQ(kinds.size(), std::size(expected));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(std::string(expected[i].cliName));
        EXPECT_EQ(kinds[i].cliName, expected[i].cliName);
        EXPECT_EQ(kinds[i].canvasWidth, expected[i].width);
        EXPECT_EQ(kinds[i].canvasHeight, expected[i].height);
        ASSERT_EQ(kinds[i].tiles.size(), expected[i].tiles);
        EXPECT_EQ(kinds[i].tiles.front().baseName, expected[i].firstBase);
        EXPECT_EQ(kinds[i].tiles.back().baseName, expected[i].lastBase);
        EXPECT_EQ(kinds[i].keepsTileCopies, expected[i].keepsCopies);
    }
    // Index 4 is the load kind; container names add ".ozj" and JPEG names add ".Jpg" to the base
    // name.
    EXPECT_EQ(kinds[4].tiles[0].ContainerName(), "LSBg01.ozj");
    EXPECT_EQ(kinds[0].tiles[0].JpegName(), "New_lo_back_01.Jpg");
}

TEST(InterfaceKinds, CopyNamesUseCapitalCOnlyForLoadingTilesOneAndFour) {
    std::set<std::string> capitalised;
    for (const InterfaceKind& kind : InterfaceKinds())
        for (const Tile& tile : kind.tiles) {
            // A copy name may differ from its cleanup form only in letter case.
            EXPECT_EQ(Lower(tile.copyName), Lower(tile.CleanupCopyName())) << tile.copyName;
            // The search is case-sensitive, so only spellings with a capital C are collected.
            if (tile.copyName.find("(Copia)") != std::string_view::npos) capitalised.insert(std::string(tile.copyName));
        }
    EXPECT_EQ(capitalised, (std::set<std::string>{"lo_back_im01(Copia).jpg", "lo_back_im04(Copia).jpg",
                                                  "lo_back_s5_im01(Copia).jpg", "lo_back_s5_im04(Copia).jpg"}));
}

TEST(InterfaceKinds, LoadingKindsDifferOnlyInNames) {
    const InterfaceKind* one = KindByCliName("loading1");
    const InterfaceKind* two = KindByCliName("loading2");
    ASSERT_TRUE(one && two);
    // Sharing the procedure means the variant code alone chooses between the two kinds.
    EXPECT_EQ(one->procedure, two->procedure);
    EXPECT_EQ(one->folderPromptTitle, two->folderPromptTitle);
    ASSERT_EQ(one->tiles.size(), two->tiles.size());
    for (std::size_t i = 0; i < one->tiles.size(); ++i) {
        EXPECT_EQ(one->tiles[i].x, two->tiles[i].x);
        EXPECT_EQ(one->tiles[i].y, two->tiles[i].y);
        EXPECT_EQ(one->tiles[i].width, two->tiles[i].width);
        EXPECT_EQ(one->tiles[i].height, two->tiles[i].height);
        // Same geometry, so a tile's position and size cannot tell the kinds apart, only its base
        // name.
        EXPECT_NE(one->tiles[i].baseName, two->tiles[i].baseName);
    }
}

TEST(InterfaceKinds, RunProceduresAcceptOnlyTheirVariantCodes) {
    struct Case {
        RunProcedure procedure;
        std::int16_t code;
        const char* kind;  // nullptr: the run does nothing
    };
    // Code 10 picks each procedure's first kind, and 11 picks the second kind for loading only;
    // every other code tried, including 0 and negatives, must give no kind.
    const Case cases[] = {
        {RunProcedure::MakeHeadboard, 10, "headboard"}, {RunProcedure::MakeHeadboard, 11, nullptr},
        {RunProcedure::MakeLoading, 10, "loading1"},    {RunProcedure::MakeLoading, 11, "loading2"},
        {RunProcedure::MakeLoading, 12, nullptr},       {RunProcedure::MakeFooter, 10, "footer"},
        {RunProcedure::MakeFooter, 0, nullptr},         {RunProcedure::MakeLoad, 10, "load"},
        {RunProcedure::MakeLoad, -10, nullptr},
    };
    for (const Case& c : cases) {
        const InterfaceKind* kind = KindForRun(c.procedure, c.code);
        if (c.kind == nullptr) {
            EXPECT_EQ(kind, nullptr) << "code " << c.code;
        } else {
            ASSERT_NE(kind, nullptr) << c.kind;
            EXPECT_EQ(kind->cliName, c.kind);
        }
    }
}

}  // namespace
}  // namespace quorvane
