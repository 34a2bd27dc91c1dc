#include "generate/TileExport.h"

#include "imaging/BmpFormat.h"
#include "platform/FileSystem.h"
#include "imaging/PictureLimits.h"
#include "imaging/PictureLoader.h"
#include "imaging/Surface.h"
#include "jpeg/cJpeg.h"

namespace quorvane {
namespace {

// The encoder an export drives, with the canvas sampled.
void PrepareEncoder(cJpeg& encoder, const DibBitmap& canvas, const TileJpegSettings& settings) {
    if (canvas.bitCount() != 24) throw PictureError("only 24-bit canvases are exported");
    DrawingSurface surface;
    surface.SelectBitmap(const_cast<DibBitmap*>(&canvas));
    encoder.SetQuality(settings.quality);
    if (settings.fullChroma) encoder.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    encoder.SetComment(kJpegComment);
    if (encoder.SampleHDC(&surface, canvas.width(), canvas.height(), 0, 0) != cJpeg::kSampled)
        throw PictureError("the canvas could not be sampled for encoding");
}

}  // namespace

std::vector<std::uint8_t> EncodeCanvasAsJpeg(const DibBitmap& canvas, const TileJpegSettings& settings) {
    cJpeg encoder;
    PrepareEncoder(encoder, canvas, settings);
    return encoder.EncodeStream();
}

EncodedCanvas EncodeCanvasKeepingDecode(DibBitmap&& canvas, const TileJpegSettings& settings) {
    // Below this, taking the memory back from the system for the next
    // picture costs more time than holding it costs memory.
    constexpr std::size_t kWorthReleasing = std::size_t(128) << 20;
    DibBitmap consumed = std::move(canvas);
    cJpeg encoder;
    encoder.SetReleasesSampledRows(consumed.sizeInBytes() >= kWorthReleasing);
    PrepareEncoder(encoder, consumed, settings);
    EncodedCanvas result{encoder.EncodeStream(), std::nullopt};
    if (encoder.ReconstructPicture(consumed)) result.decoded = std::move(consumed);
    return result;
}

DibBitmap DecodedAsEncoded(const DibBitmap& canvas, const TileJpegSettings& settings) {
    cJpeg encoder;
    PrepareEncoder(encoder, canvas, settings);
    DibBitmap decoded;
    if (encoder.ReconstructPicture(decoded)) return decoded;
    return DecodePictureWeMade(encoder.EncodeStream());
}

void WriteScratchBitmap(const DibBitmap& canvas, const std::filesystem::path& scratchFolder) {
    if (canvas.bitCount() != 24) throw PictureError("only 24-bit canvases are exported");
    if (scratchFolder.empty()) return;
    const auto header = Bmp24Header(canvas.width(), canvas.height());
    WriteScratchFile(scratchFolder / kScratchBitmapName,
                     {std::span<const std::uint8_t>(header), std::span<const std::uint8_t>(canvas.bits(), canvas.sizeInBytes())});
}

ExportResult SaveCanvasAsJpeg(const DibBitmap& canvas, const std::filesystem::path& destination,
                              const std::filesystem::path& scratchFolder, const TileJpegSettings& settings) {
    // A 24-bit bitmap's own buffer is the BMP file's pixel array, so the
    // scratch bitmap is written straight from it; and since that round trip
    // gives back exactly these pixels, the encoder samples the canvas itself
    // instead of a copy read back from the file.
    WriteScratchBitmap(canvas, scratchFolder);
    cJpeg encoder;
    PrepareEncoder(encoder, canvas, settings);
    return encoder.SaveFile(destination) == cJpeg::kSaved ? ExportResult::Written : ExportResult::FileExists;
}

}  // namespace quorvane
