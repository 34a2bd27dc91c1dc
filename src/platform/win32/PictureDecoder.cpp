// JPEG, PNG, GIF (and whatever else is installed) through the Windows Imaging
// Component.
#include <windows.h>
#include <wincodec.h>

#include <string>

#include "imaging/PictureLoader.h"
#include "platform/win32/WicDecoder.h"
#include "platform/win32/ComPtr.h"
#include "platform/win32/Text.h"

namespace quorvane {
namespace {

void Check(HRESULT result, const char* what) {
    if (FAILED(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(result));
        throw PictureError(std::string("not a picture the system can decode (") + what + " failed, 0x" + code + ")");
    }
}

}  // namespace

PremultipliedPixels DecodePremultiplied(std::span<const std::uint8_t> bytes) {
    const ComApartment apartment;
    ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
          "starting the imaging component");
    ComPtr<IWICStream> stream;
    Check(factory->CreateStream(&stream), "CreateStream");
    Check(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())),
          "reading");
    ComPtr<IWICBitmapDecoder> decoder;
    Check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder),
          "recognising the format");
    ComPtr<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame(0, &frame), "reading the first frame");
    UINT width = 0, height = 0;
    Check(frame->GetSize(&width, &height), "reading the size");
    CheckPictureSize(width, height);

    // Palette and grey formats do not convert straight to 24-bit BGR
    // everywhere; premultiplied BGRA does, and its colour channels are the
    // picture composited onto black.
    ComPtr<IWICFormatConverter> converter;
    Check(factory->CreateFormatConverter(&converter), "CreateFormatConverter");
    Check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          "converting the pixels");
    PremultipliedPixels result;
    result.width = static_cast<int>(width);
    result.height = static_cast<int>(height);
    result.bgra.resize(std::size_t(width) * height * 4);
    Check(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(result.bgra.size()), result.bgra.data()),
          "decoding");
    return result;
}

DibBitmap DecodeWithPlatform(std::span<const std::uint8_t> bytes) {
    const PremultipliedPixels pixels = DecodePremultiplied(bytes);
    const auto width = static_cast<UINT>(pixels.width), height = static_cast<UINT>(pixels.height);
    DibBitmap picture(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24, DibBitmap::Uninitialised);
    for (UINT y = 0; y < height; ++y) {
        const std::uint8_t* in = pixels.bgra.data() + std::size_t(y) * width * 4;
        std::uint8_t* out = picture.row(static_cast<std::int32_t>(y));
        for (UINT x = 0; x < width; ++x, in += 4, out += 3) out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
    return picture;
}

// The Imaging Component reports no mended data; what it cannot decode fails
// above like any other picture.
DibBitmap DecodeJpegWithPlatformStrictly(std::span<const std::uint8_t> jpeg) { return DecodeWithPlatform(jpeg); }

}  // namespace quorvane
