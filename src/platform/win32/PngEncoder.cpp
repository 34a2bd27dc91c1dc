// PNG files through the Windows Imaging Component, for screenshots of
// windows; pictures are written by our own writer (imaging/PngWriter.h).
#include <windows.h>
#include <wincodec.h>

#include <string>

#include "imaging/PictureLoader.h"
#include "platform/win32/ComPtr.h"
#include "platform/win32/Text.h"
#include "platform/win32/WicPng.h"

namespace quorvane {
namespace {

// Each failing HRESULT becomes a PictureError naming the step where encoding stopped; the numeric
// code is not part of the message.
void Check(HRESULT result, const char* step) {
    if (FAILED(result)) throw PictureError(std::string("PNG encoding failed at ") + step);
}

}  // namespace

std::vector<std::uint8_t> EncodeWicPng(UINT width, UINT height, const WICPixelFormatGUID& format, UINT stride,
                                       const std::function<const BYTE*(UINT row)>& rowAt) {
    // Declared before the COM pointers, so it is destroyed after all of them have released their
    // interfaces.
    const ComApartment apartment;
    ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
          "starting the imaging component");
    ComPtr<IStream> stream;
    // The stream grows in memory as the encoder writes, and its memory is freed when the stream is
    // released.
    Check(CreateStreamOnHGlobal(nullptr, TRUE, &stream), "CreateStreamOnHGlobal");
    ComPtr<IWICBitmapEncoder> encoder;
    Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), "CreateEncoder");
    Check(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache), "Initialize");
    ComPtr<IWICBitmapFrameEncode> frame;
    Check(encoder->CreateNewFrame(&frame, nullptr), "CreateNewFrame");
    // No property bag is passed, so the encoder's default PNG options apply.
    Check(frame->Initialize(nullptr), "frame Initialize");
    Check(frame->SetSize(width, height), "SetSize");
    // SetPixelFormat may replace the format with the nearest one the encoder takes; rows laid out
    // for the asked format would then be misread, so any change is an error.
    WICPixelFormatGUID chosen = format;
    Check(frame->SetPixelFormat(&chosen), "SetPixelFormat");
    if (chosen != format) throw PictureError("PNG encoding failed: the pixel format was not taken");
    // One row per call, so stride is both the row pitch and the buffer size; a pointer from rowAt
    // only has to stay valid for its own call.
    for (UINT y = 0; y < height; ++y)
        Check(frame->WritePixels(1, stride, stride, const_cast<BYTE*>(rowAt(y))), "WritePixels");
    Check(frame->Commit(), "frame Commit");
    Check(encoder->Commit(), "Commit");
    STATSTG stat{};
    Check(stream->Stat(&stat, STATFLAG_NONAME), "Stat");
    // After both commits the stream holds the whole file but is positioned at its end, hence the
    // seek back to the start before reading.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    const LARGE_INTEGER start{};
    Check(stream->Seek(start, STREAM_SEEK_SET, nullptr), "Seek");
    ULONG read = 0;
    Check(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), "Read");
    if (read != bytes.size()) throw PictureError("PNG encoding failed: the stream ended early");
    return bytes;
}

}  // namespace quorvane
