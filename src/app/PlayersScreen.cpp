/*
 * Keeps the fixed list of players' screens and turns a choice into its caption, its qvn argument,
 * a canvas maker set on an InterfaceBuilder, and the area a kind takes on that screen. The first
 * entry, with a null ratio and a 0 × 0 size, is the basis, and Chosen() tells it apart.
 * PlayersScreenCanvases sets the maker when it is made and clears it when it is destroyed, so a
 * run must happen while it lives.
 */
#include "app/PlayersScreen.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/Captions.h"
#include "generate/TitleScreenRun.h"

namespace quorvane {
namespace {

// Common windows of each shape among those the client offers or players use.
constexpr std::array<PlayersScreen, 6> kScreens{{
    {nullptr, 0, 0},
    {L"4:3", 1024, 768},
    {L"5:4", 1280, 1024},
    {L"16:10", 1680, 1050},
    {L"16:9", 1920, 1080},
    {L"21:9", 2560, 1080},
}};

}  // namespace

std::span<const PlayersScreen> PlayersScreens() { return kScreens; }

std::wstring PlayersScreenName(const PlayersScreen& screen, int language) {
    // The basis's ratio is null, so its name comes from the captions instead.
    if (!screen.Chosen()) return ProgramCaption(ProgramText::ScreenBasis, language);
    return std::wstring(screen.ratio) + L" (" + std::to_wstring(screen.width) + L" \u00D7 " +
           std::to_wstring(screen.height) + L")";
}

std::string PlayersScreenArgument(const PlayersScreen& screen) {
    if (!screen.Chosen()) return {};
    return " --for " + std::to_string(screen.width) + "x" + std::to_string(screen.height);
}

PlayersScreenCanvases::PlayersScreenCanvases(InterfaceBuilder& builder, const PictureFit& fit,
                                             const PlayersScreen& screen, bool wholeTitleScreen)
    : builder_(builder) {
    if (screen.Chosen()) {
        builder_.SetCanvasMaker(TitleScreenCanvasMaker(fit, screen.width, screen.height));
        set_ = true;
    } else if (wholeTitleScreen) {
        builder_.SetCanvasMaker(TitleScreenCanvasMaker(fit));
        set_ = true;
    }
}

PlayersScreenCanvases::~PlayersScreenCanvases() {
    // Only a maker this object set is cleared; with no maker set, the builder's own state is left
    // alone.
    if (set_) builder_.SetCanvasMaker({});
}

SIZE KindAreaOnScreen(const InterfaceKind& kind, const PlayersScreen& screen) {
    if (!screen.Chosen()) return SIZE{kind.canvasWidth, kind.canvasHeight};
    // The client's stretch: H / basisHeight down, the canvas spanning the width.
    const double height = double(kind.canvasHeight) * screen.height / kind.placement.basisHeight;
    // For example, canvasHeight 120 and basisHeight 600 on a 1920 × 1080 screen give 120 × 1080 /
    // 600 = 216, so the area is 1920 × 216; max keeps at least one row.
    return SIZE{screen.width, std::max(1, int(std::lround(height)))};
}

}  // namespace quorvane
