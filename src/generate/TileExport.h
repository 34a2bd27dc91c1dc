// Exporting a canvas as a JPEG file: quality 75 unless asked otherwise, the
// program's comment, the canvas's own size. An export given a scratch folder
// also leaves the canvas there as a BMP file, the scratch bitmap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "imaging/Dib.h"

namespace quorvane {

// Kept: the comment every JPEG we write carries, spaces inside the brackets
// and all; changing a byte of it changes every game file a run writes.
inline constexpr std::string_view kJpegComment = "Creado por Quorvane ( TARNWICK )";
inline constexpr std::string_view kScratchBitmapName = "qvntemp.tkw";  // Kept: a BMP despite .tkw

enum class ExportResult { Written, FileExists };

// How a canvas is encoded. The defaults are what the desktop program writes:
// quality 75, colour sampled at half resolution each way (4:2:0).
struct TileJpegSettings {
    int quality = 75;         // 1 to 100
    bool fullChroma = false;  // colour at full resolution (4:4:4)

    bool operator==(const TileJpegSettings&) const = default;
};

// Never replaces a file: when one exists at `destination` it is left as it
// is and FileExists is returned. Throws FileError, PictureError or
// NumberedError when the export fails; no partial file is left behind.
// `scratchFolder` receives the scratch bitmap; an empty path writes none (for
// a program folder nobody sees).
ExportResult SaveCanvasAsJpeg(const DibBitmap& canvas, const std::filesystem::path& destination,
                              const std::filesystem::path& scratchFolder, const TileJpegSettings& settings = {});

// The JPEG stream SaveCanvasAsJpeg writes for `canvas`, in memory.
std::vector<std::uint8_t> EncodeCanvasAsJpeg(const DibBitmap& canvas, const TileJpegSettings& settings = {});

// The same stream for a canvas the caller has no further use for, and the
// pixels a decoder of the IJG family (libjpeg-turbo, as Linux decodes it)
// makes of it, computed from the encoder's coefficients into the canvas's own
// memory. The same pixels on every platform, whatever its own decoder makes
// of the stream: so the files a run cuts from them are the same everywhere.
// A large canvas gives its memory back as it is encoded, so that a picture
// and its coefficients are not both held in full.
struct EncodedCanvas {
    std::vector<std::uint8_t> jpeg;
    std::optional<DibBitmap> decoded;  // none for a sampling the reconstruction does not know
};
EncodedCanvas EncodeCanvasKeepingDecode(DibBitmap&& canvas, const TileJpegSettings& settings = {});

// The pixels an IJG decoder makes of the stream EncodeCanvasAsJpeg writes for
// `canvas`, as EncodeCanvasKeepingDecode gives them (no stream is made); for
// a sampling the reconstruction does not know, encoded and decoded.
DibBitmap DecodedAsEncoded(const DibBitmap& canvas, const TileJpegSettings& settings = {});

// The scratch bitmap SaveCanvasAsJpeg leaves for `canvas` in `scratchFolder`
// (none for an empty path), for callers that encode once and write the same
// stream under several names.
void WriteScratchBitmap(const DibBitmap& canvas, const std::filesystem::path& scratchFolder);

}  // namespace quorvane
