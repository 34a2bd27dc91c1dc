/*
 * Picks the kinds that have a title-screen band, and builds a canvas maker that fits the first
 * picture it receives onto one screen. It then cuts every kind's canvas from that kept screen.
 */
#include "generate/TitleScreenRun.h"

#include <memory>
#include <optional>

#include "generate/TitleScreen.h"

namespace quorvane {

std::vector<const InterfaceKind*> TitleScreenKinds() {
    std::vector<const InterfaceKind*> kinds;
    for (const InterfaceKind& kind : InterfaceKinds())
        if (TitleScreenBandOf(kind)) kinds.push_back(&kind);
    return kinds;
}

InterfaceBuilder::CanvasMaker TitleScreenCanvasMaker(const PictureFit& fit, int width, int height) {
    // Shared by the copies the builder keeps of the maker.
    auto screen = std::make_shared<std::optional<DibBitmap>>();
    return [screen, fit, width, height](const DibBitmap& picture, const InterfaceKind& kind) {
        // Only the first call fits a picture; later calls reuse the kept screen whatever picture
        // they pass.
        if (!*screen) *screen = FitOntoScreen(picture, fit, width, height);
        return KindCanvasFromScreen(**screen, kind);
    };
}

}  // namespace quorvane
