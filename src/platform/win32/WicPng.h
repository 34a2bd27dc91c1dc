// PNG file bytes through the Windows Imaging Component, from rows of pixels
// in a WIC pixel format, top row first. Throws PictureError naming the step
// that failed.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvane {

std::vector<std::uint8_t> EncodeWicPng(UINT width, UINT height, const WICPixelFormatGUID& format, UINT stride,
                                       const std::function<const BYTE*(UINT row)>& rowAt);

}  // namespace quorvane
