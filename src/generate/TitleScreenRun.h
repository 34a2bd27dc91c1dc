// The title screen's kinds made from one picture: the picture is fitted once
// onto the title screen and every kind is cut from its own band of it, so
// that the client shows one seamless picture (TitleScreen.h).
#pragma once

#include <vector>

#include "generate/InterfaceBuilder.h"
#include "generate/TitleScreen.h"

namespace quorvane {

// The kinds the title screen shows, in the order of InterfaceKinds().
std::vector<const InterfaceKind*> TitleScreenKinds();

// A canvas maker (InterfaceBuilder::SetCanvasMaker) that places the first
// picture it is given by `fit` on a screen of width × height (the players'
// window; by default the title screen's own basis) and cuts every kind from
// its region of that one screen. It keeps the screen: make a new one for
// each run.
InterfaceBuilder::CanvasMaker TitleScreenCanvasMaker(const PictureFit& fit, int width = kTitleScreenWidth,
                                                     int height = kTitleScreenHeight);

// While it lives, `builder` makes the title screen's kinds from one screen
// fitted by `fit`; afterwards it scales each kind by its own fit again.
class TitleScreenCanvases {
public:
    TitleScreenCanvases(InterfaceBuilder& builder, const PictureFit& fit) : builder_(builder) {
        builder_.SetCanvasMaker(TitleScreenCanvasMaker(fit));
    }
    TitleScreenCanvases(const TitleScreenCanvases&) = delete;
    TitleScreenCanvases& operator=(const TitleScreenCanvases&) = delete;
    ~TitleScreenCanvases() { builder_.SetCanvasMaker({}); }

private:
    InterfaceBuilder& builder_;
};

}  // namespace quorvane
