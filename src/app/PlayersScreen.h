// The players' screen: the window size the user makes the interface for.
// The client stretches every title-scene picture to its window, each axis on
// its own, so a picture made for one shape of screen looks distorted on
// another; a run made for the players' screen places the picture on a
// screen of that size and cuts every kind from its region of it (as qvn make
// --for WxH does). The first choice is none: the client's own basis, each
// kind scaled onto its canvas as before.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "generate/InterfaceBuilder.h"
#include "generate/InterfaceKinds.h"

namespace quorvane {

struct PlayersScreen {
    const wchar_t* ratio;  // "16:9"; null for the client's own basis
    int width, height;     // a common window of that shape; 0 × 0 for the basis

    bool Chosen() const { return width > 0; }
};

// The choices, in the order the preview window offers them: the client's own
// basis first (the choice at every start), then 4:3, 5:4, 16:10, 16:9, 21:9.
std::span<const PlayersScreen> PlayersScreens();

// "16:9 (1920 × 1080)", or the basis's caption in the language (0 Spanish).
std::wstring PlayersScreenName(const PlayersScreen& screen, int language);

// What qvn takes for it: " --for 1920x1080", or nothing for the basis.
std::string PlayersScreenArgument(const PlayersScreen& screen);

// While it lives, `builder` makes its canvases for `screen` with `fit`: cut
// from one screen of that size. Without a chosen screen, a whole title
// screen is cut from the loading basis as before, and a single kind is left
// to the builder's own scaling (no canvas maker is set or taken away).
class PlayersScreenCanvases {
public:
    PlayersScreenCanvases(InterfaceBuilder& builder, const PictureFit& fit, const PlayersScreen& screen,
                          bool wholeTitleScreen);
    PlayersScreenCanvases(const PlayersScreenCanvases&) = delete;
    PlayersScreenCanvases& operator=(const PlayersScreenCanvases&) = delete;
    ~PlayersScreenCanvases();

private:
    InterfaceBuilder& builder_;
    bool set_ = false;
};

// Where the client shows `kind` on a window of `screen`'s size, in pixels
// (its width is the window's); the kind's canvas size for the basis.
SIZE KindAreaOnScreen(const InterfaceKind& kind, const PlayersScreen& screen);

}  // namespace quorvane
