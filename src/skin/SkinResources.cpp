#include "skin/SkinResources.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "skin/SkinDrawing.h"

namespace quorvane {
namespace {

// The frame's pieces end up in the window's shape, which the system hands
// on as a list of rectangles: the X11 shape requests under Wine hold about
// 32000, and a frame drawn with more than this many runs of opaque pixels
// is no frame. (A 1000 x 1000 checkerboard piece has half a million.)
constexpr std::size_t kMaximumFrameRuns = 16384;

gdi::Font CreateSkinFont(const SkinFont& font) {
    LOGFONTA description{};
    std::memcpy(&description, font.bytes.data(), std::min<std::size_t>(60, sizeof description));
    description.lfFaceName[LF_FACESIZE - 1] = '\0';
    gdi::Font created(CreateFontIndirectA(&description));
    if (!created) throw std::runtime_error("the system could not create a skin font");
    return created;
}

}  // namespace

namespace {

gdi::Region RegionOfChunk(const RECT* rects, std::size_t count) {
    std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
    auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = static_cast<DWORD>(count);
    header->nRgnSize = static_cast<DWORD>(count * sizeof(RECT));
    RECT bounds = rects[0];
    for (std::size_t i = 0; i < count; ++i) {
        bounds.left = std::min(bounds.left, rects[i].left), bounds.top = std::min(bounds.top, rects[i].top);
        bounds.right = std::max(bounds.right, rects[i].right), bounds.bottom = std::max(bounds.bottom, rects[i].bottom);
    }
    header->rcBound = bounds;
    std::memcpy(data.data() + sizeof(RGNDATAHEADER), rects, count * sizeof(RECT));
    gdi::Region region(ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data())));
    if (!region) throw std::runtime_error("the system could not make a region of the skin's shape");
    return region;
}

}  // namespace

// Some systems (Wine among them) build a region from rectangle data by
// adding one rectangle at a time, which is quadratic in their number: half a
// million runs would take hours. Small chunks are made whole and then merged
// pairwise, like a binary counter, so each rectangle takes part in about
// log2(n) merges and at most that many regions are alive at once.
gdi::Region RegionFromRects(const std::vector<RECT>& rects) {
    constexpr std::size_t kChunk = 64;
    struct Partial {
        gdi::Region region;
        int level;
    };
    std::vector<Partial> stack;
    auto merge = [](gdi::Region& into, const gdi::Region& other) {
        if (CombineRgn(into.get(), into.get(), other.get(), RGN_OR) == ERROR)
            throw std::runtime_error("the system could not make a region of the skin's shape");
    };
    for (std::size_t at = 0; at < rects.size(); at += kChunk) {
        Partial next{RegionOfChunk(rects.data() + at, std::min(kChunk, rects.size() - at)), 0};
        while (!stack.empty() && stack.back().level == next.level) {
            merge(stack.back().region, next.region);
            next = Partial{std::move(stack.back().region), next.level + 1};
            stack.pop_back();
        }
        stack.push_back(std::move(next));
    }
    if (stack.empty()) return gdi::Region(CreateRectRgn(0, 0, 0, 0));
    gdi::Region result = std::move(stack.back().region);
    for (std::size_t i = stack.size() - 1; i-- > 0;) merge(result, stack[i].region);
    return result;
}

gdi::Region RegionFromRects(const std::vector<FrameRect>& rects) {
    std::vector<RECT> converted;
    converted.reserve(rects.size());
    for (const FrameRect& r : rects) converted.push_back(RECT{r.left, r.top, r.right, r.bottom});
    return RegionFromRects(converted);
}

SkinResources::SkinResources(const DibBitmap& source) : picture(source.width(), source.height()) {
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* p = source.row(y);
        for (int x = 0; x < source.width(); ++x, p += 3) picture.SetPixel(x, y, RGB(p[2], p[1], p[0]));
    }
}

void SkinResources::AddTileBrush(const SkinRect& piece) {
    if (TileBrush(piece) || piece.width <= 0 || piece.height <= 0) return;
    tileBrushes.emplace_back(piece, MakePieceBrush(picture.dc(), piece));
}

HDC SkinResources::Scratch(int index, int width, int height) const {
    std::unique_ptr<Canvas>& surface = scratch_.at(static_cast<std::size_t>(index));
    width = std::max(width, 1), height = std::max(height, 1);
    if (!surface || surface->width() < width || surface->height() < height)
        surface = std::make_unique<Canvas>(std::max(width, surface ? surface->width() : 0),
                                           std::max(height, surface ? surface->height() : 0));
    // Black where no piece reaches, as on a new surface.
    PatBlt(surface->dc(), 0, 0, width, height, BLACKNESS);
    return surface->dc();
}

HBRUSH SkinResources::TileBrush(const SkinRect& piece) const {
    for (const auto& [tile, brush] : tileBrushes)
        if (tile == piece) return brush.get();
    return nullptr;
}

std::unique_ptr<SkinResources> SkinResources::Build(const Skin& skin) {
    auto resources = std::make_unique<SkinResources>(skin.picture);
    resources->pieceRuns = FramePieceRuns(skin);
    std::size_t runs = 0;
    for (const auto& piece : resources->pieceRuns) runs += piece.size();
    if (runs > kMaximumFrameRuns)
        throw std::runtime_error("the frame pieces have " + std::to_string(runs) +
                                 " runs of opaque pixels; a window's shape takes at most " +
                                 std::to_string(kMaximumFrameRuns));
    for (int button = 0; button < 4; ++button)
        resources->buttonShapes[button] = RegionFromRects(OpaqueRuns(skin.picture, skin.record.buttons[button].states[0]));
    const SkinRecord& r = skin.record;
    for (const FrameSet* set : {&r.frameActive, &r.frameInactive})
        for (const FrameGroup* group : {&set->left, &set->top, &set->right, &set->bottom})
            resources->AddTileBrush(group->middle);
    resources->AddTileBrush(r.menuBar.middle);
    resources->AddTileBrush(r.clientTile);
    resources->captionFont = CreateSkinFont(skin.record.captionFont);
    resources->menuFont = CreateSkinFont(skin.record.menuFont);
    return resources;
}

}  // namespace quorvane
