// Exporting a canvas as a JPEG file: quality 75, the program's comment, the
// canvas's own size. Every export also leaves the canvas as a BMP file, the
// scratch bitmap "qvntemp.tkw", in the program folder.
#pragma once

#include <filesystem>
#include <string_view>

#include "imaging/Dib.h"

namespace quorvane {

inline constexpr std::string_view kJpegComment = "Creado por Quorvane ( TARNWICK )";
inline constexpr std::string_view kScratchBitmapName = "qvntemp.tkw";

enum class ExportResult { Written, FileExists };

// Never replaces a file: when one exists at `destination` it is left as it
// is and FileExists is returned. Throws FileError, PictureError or
// NumberedError when the export fails; no partial file is left behind.
// `scratchFolder` receives the scratch bitmap; an empty path writes none (for
// a program folder nobody sees).
ExportResult SaveCanvasAsJpeg(const DibBitmap& canvas, const std::filesystem::path& destination,
                              const std::filesystem::path& scratchFolder);

}  // namespace quorvane
