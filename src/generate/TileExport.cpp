#include "generate/TileExport.h"

#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "platform/FileSystem.h"
#include "imaging/cImage.h"
#include "jpeg/cJpeg.h"

namespace quorvane {

ExportResult SaveCanvasAsJpeg(const DibBitmap& canvas, const std::filesystem::path& destination,
                              const std::filesystem::path& programFolder) {
    // The BMP round trip is exact, so the encoder takes the canvas's pixels
    // straight from memory rather than reading the scratch file back.
    WriteScratchFile(programFolder / kScratchBitmapName, WriteBmp24(canvas));

    cImage image;
    std::int16_t bitCount = 0;
    if (!image.CopyStdPicture(canvas, bitCount)) throw PictureError("the canvas could not be copied for encoding");
    cJpeg encoder;
    encoder.SetQuality(75);
    encoder.SetComment(kJpegComment);
    if (encoder.SampleHDC(image.hDC(), image.Width(), image.Height(), 0, 0) != cJpeg::kSampled)
        throw PictureError("the canvas could not be sampled for encoding");
    return encoder.SaveFile(destination) == cJpeg::kSaved ? ExportResult::Written : ExportResult::FileExists;
}

}  // namespace quorvane
