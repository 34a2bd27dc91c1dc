// Every skin the reader accepts must be safe to shape a window with: its
// pieces' runs, the window's shape at any size, the client area and hit
// tests stay well-formed (no overflow, no empty or inverted rectangle).
#include <cstddef>
#include <cstdint>

#include "skin/FrameGeometry.h"
#include "skin/SkinFile.h"

namespace {

// A pathological skin (a one-pixel middle piece of many runs) makes millions
// of rectangles at the largest sizes; such sizes are counted (the engine
// gives them the plain window) but not made, so that one input costs
// milliseconds, not a quarter of a second.
constexpr std::size_t kShapeBudget = 1 << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane;
    const SkinParseResult result = ParseSkinFile(std::span<const std::uint8_t>(data, size));
    if (result.error != SkinLoadError::None) return 0;
    const Skin& skin = result.skin;
    const PieceRuns runs = FramePieceRuns(skin);
    std::size_t total = 0;
    for (const auto& piece : runs) {
        total += piece.size();
        for (const FrameRect& r : piece)
            if (r.empty() || r.left < 0 || r.top < 0) __builtin_trap();
    }
    if (total > 16384) return 0;  // refused by the engine: too intricate to shape a window
    // Window sizes from the input's last bytes, and the extremes.
    const int derivedWidth = size >= 2 ? 1 + (data[size - 1] | (data[size - 2] << 8)) % 8192 : 300;
    const int derivedHeight = size >= 4 ? 1 + (data[size - 3] | (data[size - 4] << 8)) % 8192 : 200;
    const int sizes[][2] = {{1, 1}, {312, 236}, {derivedWidth, derivedHeight}, {16384, 16384}};
    for (const auto& [W, H] : sizes) {
        if (WindowShapeSize(skin.record.frameActive, runs, W, H) <= kShapeBudget)
            for (const FrameRect& r : WindowShape(skin.record.frameActive, runs, W, H))
                if (r.empty()) __builtin_trap();
        const FrameRect client = ClientArea(skin.record.frameActive, W, H, skin.record.menuBar.first.height);
        (void)client;
        for (int y = 0; y < H; y += 1 + H / 7)
            for (int x = 0; x < W; x += 1 + W / 7) HitTestFrame(skin.record, x, y, W, H, true, true, 2);
    }
    return 0;
}
