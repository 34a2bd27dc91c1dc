/*
 * Builds a small skin by hand and checks the frame geometry functions against it. It checks the
 * per-row pixel runs cut from each piece, and the window shape built from those runs for a 50 x 30
 * window. It also checks the client rectangle and the hit-test results for corners, borders, the
 * icon box and the interior.
 */
#include "skin/FrameGeometry.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// A frame of 4-pixel borders and an 8-pixel caption, every piece 4 x 4 (the
// top ones 4 x 8), cut from a 16 x 16 picture whose top-left pixel is the key.
Skin SmallFrame() {
    Skin skin;
    skin.picture = DibBitmap(16, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = skin.picture.row(y) + 3 * x;
            p[0] = 40, p[1] = 50, p[2] = 60;
        }
    // The key is written after the fill, so only pixel (0, 0) differs. That pixel lies in the left
    // first piece, so the piece's first-row run starts at x 1.
    std::uint8_t* key = skin.picture.row(0);
    key[0] = 255, key[1] = 0, key[2] = 255;
    FrameSet& f = skin.record.frameActive;
    f.left = {{0, 0, 4, 8}, {0, 8, 4, 4}, {0, 12, 4, 4}};
    f.right = {{4, 0, 4, 8}, {4, 8, 4, 4}, {4, 12, 4, 4}};
    f.top = {{8, 0, 4, 8}, {12, 0, 4, 8}, {8, 8, 4, 8}};
    f.bottom = {{12, 8, 4, 4}, {12, 12, 4, 4}, {8, 12, 4, 4}};
    skin.record.iconBox = {4, 2, 4, 4};
    return skin;
}

// Half-open test: a point on a right or bottom edge is outside, which is why (50, 10) misses the
// 50-wide window.
bool Covers(const std::vector<FrameRect>& shape, int x, int y) {
    for (const FrameRect& r : shape)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

TEST(FrameGeometry, TheWindowShapeFollowsThePiecesAndLeavesOutTheKey) {
    const Skin skin = SmallFrame();
    const PieceRuns runs = FramePieceRuns(skin);
    EXPECT_EQ(runs[kLeftFirst].size(), 8u);  // one run a row
    EXPECT_EQ(runs[kLeftFirst][0], (FrameRect{1, 0, 4, 1}));  // the key pixel is left out
    const std::vector<FrameRect> shape = WindowShape(skin.record.frameActive, runs, 50, 30);
    EXPECT_FALSE(Covers(shape, 0, 0));
    for (const auto& [x, y] : {std::pair{1, 0}, {49, 0}, {0, 29}, {49, 29}, {25, 15}, {2, 20}, {48, 10}, {25, 1}, {25, 28}})
        EXPECT_TRUE(Covers(shape, x, y)) << x << "," << y;
    EXPECT_FALSE(Covers(shape, 50, 10));
    for (const FrameRect& r : shape) EXPECT_FALSE(r.empty());
}

TEST(FrameGeometry, ClientAreaAndHitTests) {
    const Skin skin = SmallFrame();
    // 46 = 50 - 4 and 26 = 30 - 4 leave out the borders; the last argument moves only the top, 8 +
    // 5 = 13.
    EXPECT_EQ(ClientArea(skin.record.frameActive, 50, 30, 0), (FrameRect{4, 8, 46, 26}));
    EXPECT_EQ(ClientArea(skin.record.frameActive, 50, 30, 5), (FrameRect{4, 13, 46, 26}));
    struct Case {
        int x, y;
        bool dialog, thick;
        int expected;
    };
    // (5, 3) lies in the icon box (x 4 to 8, y 2 to 6) and hits only when dialog is true. Interior
    // points, and border points when thick is false, return the passed default.
    const Case cases[] = {
        {5, 3, true, true, kHitSysMenu},  {5, 3, false, true, kHitLeft + 100},  // outside the left border: default
        {1, 1, true, true, kHitTopLeft},  {1, 15, true, true, kHitLeft},        {1, 28, true, true, kHitBottomLeft},
        {48, 1, true, true, kHitTopRight}, {48, 15, true, true, kHitRight},     {48, 28, true, true, kHitBottomRight},
        {25, 28, true, true, kHitBottom}, {25, 15, true, true, kHitLeft + 100}, {1, 15, true, false, kHitLeft + 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestFrame(skin.record, c.x, c.y, 50, 30, c.dialog, c.thick, kHitLeft + 100), c.expected)
            << c.x << "," << c.y;
}

}  // namespace
}  // namespace quorvane
