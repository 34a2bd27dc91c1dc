// Previews: a kind's canvas put back together from its tiles' JPEGs as the
// client shows them, and the title screen composed of its kinds. qvn preview
// takes the JPEGs from a folder's containers; the desktop program's preview
// window has the builder encode them in memory exactly as a run writes them.
#pragma once

#include <cstdint>
#include <span>

#include "generate/InterfaceBuilder.h"
#include "generate/InterfaceKinds.h"
#include "imaging/Dib.h"

namespace quorvane {

// Decodes `jpeg` and puts it on `canvas` at `tile`'s place. Throws
// std::invalid_argument when it is not the tile's size, PictureError when it
// does not decode.
void PlaceTileJpeg(DibBitmap& canvas, const Tile& tile, std::span<const std::uint8_t> jpeg);
// The same for a tile already decoded.
void PlaceTilePicture(DibBitmap& canvas, const Tile& tile, const DibBitmap& piece);

// The canvas of `kind` as the client will show it: made from the builder's
// working picture as a run makes it, every tile encoded as a run encodes
// it, decoded and put back. Throws what InterfaceBuilder::WorkingPicture
// throws when there is no working picture.
DibBitmap PreviewKind(InterfaceBuilder& builder, const InterfaceKind& kind);

// The title screen at width × height as the client lays out the headboard,
// Loading 1 and the footer, each previewed by PreviewKind. The builder makes
// the kinds' canvases as it is set to (TitleScreenCanvases for a title
// screen run).
DibBitmap PreviewTitleScreen(InterfaceBuilder& builder, int width, int height);

}  // namespace quorvane
