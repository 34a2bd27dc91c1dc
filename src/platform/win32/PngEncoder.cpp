// PNG files through the Windows Imaging Component.
#include <windows.h>
#include <wincodec.h>

#include <string>

#include "imaging/PictureLoader.h"
#include "platform/win32/ComPtr.h"
#include "platform/win32/Text.h"

namespace quorvane {
namespace {

void Check(HRESULT result, const char* step) {
    if (FAILED(result)) throw PictureError(std::string("PNG encoding failed at ") + step);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const DibBitmap& picture) {
    if (picture.bitCount() != 24) throw PictureError("only 24-bit pictures are written as PNG");
    const ComApartment apartment;
    ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
          "starting the imaging component");
    ComPtr<IStream> stream;
    Check(CreateStreamOnHGlobal(nullptr, TRUE, &stream), "CreateStreamOnHGlobal");
    ComPtr<IWICBitmapEncoder> encoder;
    Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), "CreateEncoder");
    Check(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache), "Initialize");
    ComPtr<IWICBitmapFrameEncode> frame;
    Check(encoder->CreateNewFrame(&frame, nullptr), "CreateNewFrame");
    Check(frame->Initialize(nullptr), "frame Initialize");
    Check(frame->SetSize(static_cast<UINT>(picture.width()), static_cast<UINT>(picture.height())), "SetSize");
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    Check(frame->SetPixelFormat(&format), "SetPixelFormat");
    if (format != GUID_WICPixelFormat24bppBGR) throw PictureError("PNG encoding failed: no 24-bit format");
    // One row at a time, top first: a DIB's rows lie bottom-up.
    for (int y = 0; y < picture.height(); ++y)
        Check(frame->WritePixels(1, static_cast<UINT>(picture.stride()), static_cast<UINT>(picture.stride()),
                                 const_cast<BYTE*>(picture.row(y))),
              "WritePixels");
    Check(frame->Commit(), "frame Commit");
    Check(encoder->Commit(), "Commit");
    STATSTG stat{};
    Check(stream->Stat(&stat, STATFLAG_NONAME), "Stat");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    const LARGE_INTEGER start{};
    Check(stream->Seek(start, STREAM_SEEK_SET, nullptr), "Seek");
    ULONG read = 0;
    Check(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), "Read");
    if (read != bytes.size()) throw PictureError("PNG encoding failed: the stream ended early");
    return bytes;
}

}  // namespace quorvane
