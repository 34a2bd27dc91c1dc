// GIF decoding with Debian's giflib, read from memory.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "imaging/PictureLimits.h"
#include "platform/posix/FormatDecoders.h"

namespace quorvane {
namespace {

struct MemoryInput {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

// Serves giflib's read requests from memory, copying at most what remains: with 10 bytes left and
// 16 asked, it copies 10 and returns 10, so giflib sees a short read and fails instead of reading
// past the end.
int ReadGifBytes(GifFileType* gif, GifByteType* to, int count) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), input->bytes.size() - input->position);
    std::memcpy(to, input->bytes.data() + input->position, n);
    input->position += n;
    return static_cast<int>(n);
}

// Closes the file on every way out of DecodeGif, thrown errors included; holds null when DGifOpen
// failed.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int ignored;
        if (gif) DGifCloseFile(gif, &ignored);
    }
};

[[noreturn]] void GifFailure(int error) {
    // GifErrorString may give null for a code it does not know.
    const char* text = GifErrorString(error);
    throw PictureError(std::string("corrupt or unsupported GIF file (") + (text ? text : "unknown error") + ")");
}

}  // namespace

// The first frame, placed on the logical screen; pixels the frame leaves
// uncovered or marks transparent are black.
DibBitmap DecodeGif(std::span<const std::uint8_t> bytes) {
    MemoryInput input{bytes};
    int error = 0;
    GifCloser file{DGifOpen(&input, ReadGifBytes, &error)};
    GifFileType* gif = file.gif;
    if (!gif) GifFailure(error);
    // The screen's size is checked before any picture memory is taken.
    CheckPictureSize(gif->SWidth, gif->SHeight);

    // -1 matches no palette index; a graphics control extension before the frame sets it.
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) GifFailure(gif->Error);
        if (record == TERMINATE_RECORD_TYPE) throw PictureError("GIF file holds no picture");
        if (record == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* extension;
            if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) GifFailure(gif->Error);
            while (extension) {
                GraphicsControlBlock control;
                if (code == GRAPHICS_EXT_FUNC_CODE && DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
                // Only the extension's first block is read as a graphics control block; the rest
                // are continuations.
                code = CONTINUE_EXT_FUNC_CODE;
                if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) GifFailure(gif->Error);
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif) == GIF_ERROR) GifFailure(gif->Error);
        const GifImageDesc& frame = gif->Image;
        // The frame's own colour table wins over the screen's global one.
        const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!colours) throw PictureError("corrupt GIF file (no colour table)");
        CheckPictureSize(frame.Width, frame.Height);
        // Screen-sized, so a frame smaller than the screen or offset on it leaves the rest as
        // constructed.
        DibBitmap picture(gif->SWidth, gif->SHeight, 24);
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
        // Interlaced frames arrive in four passes: every 8th row from 0, from 4, every 4th from 2, every 2nd from 1.
        const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        // A 10-row interlaced frame arrives as rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9:
        // each row is read once.
        for (int pass = 0; pass < passes; ++pass) {
            const int first = frame.Interlace ? starts[pass] : 0, step = frame.Interlace ? steps[pass] : 1;
            for (int row = first; row < frame.Height; row += step) {
                // Every row is read, even one off the screen, since giflib hands rows out only in
                // order.
                if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) GifFailure(gif->Error);
                const int y = frame.Top + row;
                if (y < 0 || y >= gif->SHeight) continue;
                for (int x = 0; x < frame.Width; ++x) {
                    const int px = frame.Left + x, index = line[static_cast<std::size_t>(x)];
                    // Off-screen, transparent and out-of-table indices are skipped, leaving that
                    // pixel as it was.
                    if (px < 0 || px >= gif->SWidth || index == transparent || index >= colours->ColorCount) continue;
                    const GifColorType& c = colours->Colors[index];
                    picture.SetPixel(px, y, {c.Red, c.Green, c.Blue});
                }
            }
        }
        // Returns after the first frame; later frames are never read.
        return picture;
    }
}

}  // namespace quorvane
