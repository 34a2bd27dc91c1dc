/*
 * Rebuilds a kind's canvas the way the game client will show it, and composes the title screen
 * from three such canvases. PreviewKind takes the builder's working picture, has the builder make
 * the kind's canvas, cuts each tile and passes it through the builder's encode-and-decode, then
 * puts every piece back with PlaceTilePicture. PreviewTitleScreen previews the headboard, Loading
 * 1 and the footer this way and hands all three to ComposeTitleScreen.
 */
#include "generate/InterfacePreview.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "generate/TitleScreen.h"
#include "imaging/PictureLoader.h"
#include "imaging/Surface.h"

namespace quorvane {

void PlaceTileJpeg(DibBitmap& canvas, const Tile& tile, std::span<const std::uint8_t> jpeg) {
    PlaceTilePicture(canvas, tile, DecodePicture(jpeg));
}

void PlaceTilePicture(DibBitmap& canvas, const Tile& tile, const DibBitmap& piece) {
    // A piece of the wrong size is refused, not clipped or stretched; a 400 × 68 piece for a 400 ×
    // 69 headboard tile throws "holds a 400x68 picture, not 400x69".
    if (piece.width() != tile.width || piece.height() != tile.height)
        throw std::invalid_argument("holds a " + std::to_string(piece.width()) + "x" + std::to_string(piece.height()) +
                                    " picture, not " + std::to_string(tile.width) + "x" + std::to_string(tile.height));
    DrawingSurface from, to;
    // The surface takes a non-const bitmap, but the piece is used only as the source of the BitBlt
    // below.
    from.SelectBitmap(const_cast<DibBitmap*>(&piece));
    to.SelectBitmap(&canvas);
    BitBlt(&to, tile.x, tile.y, tile.width, tile.height, &from, 0, 0);
}

DibBitmap PreviewKind(InterfaceBuilder& builder, const InterfaceKind& kind) {
    const DibBitmap& picture = builder.WorkingPicture();
    const DibBitmap canvas = builder.KindCanvas(picture, kind);
    // A fresh 24-bit bitmap of the kind's size, which the tiles fill; Loading 1's six tiles cover
    // its 1280 × 735 exactly.
    DibBitmap shown(kind.canvasWidth, kind.canvasHeight, 24);
    for (const Tile& tile : kind.tiles) PlaceTilePicture(shown, tile, builder.DecodedTile(CutTile(canvas, tile)));
    return shown;
}

DibBitmap PreviewTitleScreen(InterfaceBuilder& builder, int width, int height) {
    // All three names are in the kinds table, so these lookups find a kind.
    const DibBitmap headboard = PreviewKind(builder, *KindByCliName("headboard"));
    const DibBitmap loading = PreviewKind(builder, *KindByCliName("loading1"));
    const DibBitmap footer = PreviewKind(builder, *KindByCliName("footer"));
    return ComposeTitleScreen(headboard, loading, footer, width, height);
}

}  // namespace quorvane
