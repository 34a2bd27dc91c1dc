#include "platform/win32/Screenshot.h"

#include <wincodec.h>

#include <stdexcept>
#include <string>

#include "platform/FileSystem.h"
#include "platform/win32/ComPtr.h"
#include "platform/win32/Text.h"

namespace quorvane {
namespace {

void Check(HRESULT result, const char* step) {
    if (FAILED(result)) throw std::runtime_error(std::string("PNG encoding failed at ") + step);
}

}  // namespace

void CaptureScreen(const RECT& area, Canvas& into) {
    into.Resize(area.right - area.left, area.bottom - area.top);
    HDC screen = GetDC(nullptr);
    BitBlt(into.dc(), 0, 0, into.width(), into.height(), screen, area.left, area.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    into.Flush();
}

std::vector<std::uint8_t> EncodePng(const Canvas& canvas, const COLORREF* transparent) {
    const ComApartment apartment;
    canvas.Flush();
    const int W = canvas.width(), H = canvas.height();
    std::vector<std::uint8_t> bgra(std::size_t(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const COLORREF pixel = canvas.Pixel(x, y);
            std::uint8_t* out = &bgra[(std::size_t(y) * W + x) * 4];
            out[0] = GetBValue(pixel), out[1] = GetGValue(pixel), out[2] = GetRValue(pixel);
            out[3] = transparent && pixel == *transparent ? 0 : 255;
        }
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
    Check(frame->SetSize(static_cast<UINT>(W), static_cast<UINT>(H)), "SetSize");
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    Check(frame->SetPixelFormat(&format), "SetPixelFormat");
    Check(frame->WritePixels(static_cast<UINT>(H), static_cast<UINT>(W) * 4, static_cast<UINT>(bgra.size()),
                             bgra.data()),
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
    bytes.resize(read);
    return bytes;
}

void SavePng(const Canvas& canvas, const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = EncodePng(canvas);
    WriteFileReplacing(file, bytes);
}

void SaveWindowScreenshot(HWND window, const std::filesystem::path& file, int margin) {
    RECT r{};
    GetWindowRect(window, &r);
    // Only what is on the screen: a source partly outside it gives nothing at all.
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT wanted{r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
    RECT area{};
    if (!IntersectRect(&area, &wanted, &screen)) throw std::runtime_error("the window is not on the screen");
    Canvas canvas(1, 1);
    CaptureScreen(area, canvas);
    SavePng(canvas, file);
}

}  // namespace quorvane
