// Pictures of what is on screen, saved as PNG files through the Windows
// Imaging Component: for the demos and the tests that look at windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/win32/Canvas.h"

namespace quorvane {

// The screen's pixels in `area` (screen coordinates).
void CaptureScreen(const RECT& area, Canvas& into);

// PNG file bytes of a canvas; pixels equal to `transparent`, when given, get
// alpha 0. Throws std::runtime_error.
std::vector<std::uint8_t> EncodePng(const Canvas& canvas, const COLORREF* transparent = nullptr);

// Writes the canvas as a PNG file (replacing it). Throws FileError or
// std::runtime_error.
void SavePng(const Canvas& canvas, const std::filesystem::path& file);

// A window's area on screen with a margin around it, as a PNG file.
void SaveWindowScreenshot(HWND window, const std::filesystem::path& file, int margin = 20);

}  // namespace quorvane
