// WebP decoding with Debian's libwebp.
#include <webp/decode.h>

#include "imaging/PictureLimits.h"
#include "platform/posix/FormatDecoders.h"

namespace quorvane {

DibBitmap DecodeWebp(std::span<const std::uint8_t> bytes) {
    WebPBitstreamFeatures features;
    // Reading only the header first lets the size be checked before any pixel memory is taken.
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        throw PictureError("corrupt or unsupported WebP file");
    if (features.has_animation) throw PictureError("animated WebP files are not supported");
    CheckPictureSize(features.width, features.height);
    int width = 0, height = 0;
    std::uint8_t* pixels = WebPDecodeBGRA(bytes.data(), bytes.size(), &width, &height);
    if (!pixels) throw PictureError("damaged or incomplete WebP file");
    DibBitmap picture(width, height, 24, DibBitmap::Uninitialised);
    const std::uint8_t* in = pixels;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = picture.row(y);
        for (int x = 0; x < width; ++x, in += 4, out += 3)
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((in[c] * in[3] + 127) / 255);
    }
    // The buffer comes from libwebp, so it goes back through WebPFree.
    WebPFree(pixels);
    return picture;
}

}  // namespace quorvane
