// JPEG, PNG, GIF (and whatever else is installed) through the Windows Imaging
// Component.
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <string>
#include <vector>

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

// The frame in sRGB: through the imaging component's colour transform when
// the picture carries a colour profile that moves colours; as it is when it
// has none, or one that maps a grid through the whole colour cube onto
// itself (an sRGB profile must not move a single value).
ComPtr<IWICBitmapSource> InSrgb(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                std::optional<MatrixShaperProfile>& pending) {
    ComPtr<IWICBitmapSource> source;
    frame->QueryInterface(IID_PPV_ARGS(&source));
    UINT count = 0;
    if (FAILED(frame->GetColorContexts(0, nullptr, &count)) || count == 0) return source;
    std::vector<ComPtr<IWICColorContext>> contexts(count);
    std::vector<IWICColorContext*> raw(count);
    for (UINT i = 0; i < count; ++i) {
        if (FAILED(factory->CreateColorContext(&contexts[i]))) return source;
        raw[i] = contexts[i].get();
    }
    if (FAILED(frame->GetColorContexts(count, raw.data(), &count))) return source;
    IWICColorContext* profile = nullptr;
    for (UINT i = 0; i < count && !profile; ++i) {
        WICColorContextType type{};
        if (SUCCEEDED(raw[i]->GetType(&type)) && type == WICColorContextProfile) profile = raw[i];
    }
    if (!profile) return source;
    // Matrix-and-curves profiles (nearly every photo's) are applied by our own
    // code after decoding, the same on every system; others through the
    // imaging component's colour management.
    UINT size = 0;
    if (SUCCEEDED(profile->GetProfileBytes(0, nullptr, &size)) && size > 0) {
        std::vector<std::uint8_t> icc(size);
        if (SUCCEEDED(profile->GetProfileBytes(size, icc.data(), &size)))
            if (auto shaper = MatrixShaperProfile::Read(icc)) {
                if (!shaper->IsSrgb()) pending = std::move(shaper);
                return source;
            }
    }
    ComPtr<IWICColorContext> srgb;
    if (FAILED(factory->CreateColorContext(&srgb)) || FAILED(srgb->InitializeFromExifColorSpace(1))) return source;

    // The grid, through the same transform.
    std::vector<std::uint8_t> grid = ColourCubeGrid(true);
    const UINT samples = static_cast<UINT>(grid.size() / 4);
    ComPtr<IWICBitmap> gridBitmap;
    ComPtr<IWICColorTransform> gridTransform;
    std::vector<std::uint8_t> moved(grid.size());
    if (FAILED(factory->CreateBitmapFromMemory(samples, 1, GUID_WICPixelFormat32bppBGRA, samples * 4,
                                               static_cast<UINT>(grid.size()), grid.data(), &gridBitmap)) ||
        FAILED(factory->CreateColorTransformer(&gridTransform)) ||
        FAILED(gridTransform->Initialize(gridBitmap.get(), profile, srgb.get(), GUID_WICPixelFormat32bppBGRA)) ||
        FAILED(gridTransform->CopyPixels(nullptr, samples * 4, static_cast<UINT>(moved.size()), moved.data())) ||
        moved == grid)
        return source;

    ComPtr<IWICColorTransform> transform;
    if (FAILED(factory->CreateColorTransformer(&transform)) ||
        FAILED(transform->Initialize(source.get(), profile, srgb.get(), GUID_WICPixelFormat32bppBGRA)))
        return source;
    ComPtr<IWICBitmapSource> converted;
    transform->QueryInterface(IID_PPV_ARGS(&converted));
    return converted;
}

// The first frame of a picture in memory, opened by the imaging component;
// `bytes` must outlive it.
struct OpenedFrame {
    explicit OpenedFrame(std::span<const std::uint8_t> bytes) {
        Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
              "starting the imaging component");
        Check(factory->CreateStream(&stream), "CreateStream");
        Check(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())),
              "reading");
        Check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder),
              "recognising the format");
        Check(decoder->GetFrame(0, &frame), "reading the first frame");
        Check(frame->GetSize(&width, &height), "reading the size");
        CheckPictureSize(width, height);
    }

    const ComApartment apartment;  // first in, last out
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
};

// Whether the frame's own pixels are the picture in sRGB: blue-green-red
// without a colour profile anywhere (a colour JPEG as the program writes its
// working image). A frame that cannot list its profiles has none, as for
// InSrgb.
bool PlainBgr(const OpenedFrame& opened, std::span<const std::uint8_t> bytes) {
    WICPixelFormatGUID format{};
    UINT profiles = 0;
    return SUCCEEDED(opened.frame->GetPixelFormat(&format)) && format == GUID_WICPixelFormat24bppBGR &&
           (FAILED(opened.frame->GetColorContexts(0, nullptr, &profiles)) || profiles == 0) &&
           JpegIccProfile(bytes).empty();
}

}  // namespace

PremultipliedPixels DecodePremultiplied(std::span<const std::uint8_t> bytes) {
    const OpenedFrame opened(bytes);
    IWICImagingFactory* const factory = opened.factory.get();
    IWICBitmapFrameDecode* const frame = opened.frame.get();
    const UINT width = opened.width, height = opened.height;

    // Palette and grey formats do not convert straight to 24-bit BGR
    // everywhere; premultiplied BGRA does, and its colour channels are the
    // picture composited onto black.
    ComPtr<IWICFormatConverter> converter;
    Check(factory->CreateFormatConverter(&converter), "CreateFormatConverter");
    std::optional<MatrixShaperProfile> pending;
    ComPtr<IWICBitmapSource> pixels;
    // A JPEG's profile is read from the file itself: not every system's
    // decoder hands it over.
    if (const std::vector<std::uint8_t> icc = JpegIccProfile(bytes); !icc.empty()) {
        frame->QueryInterface(IID_PPV_ARGS(&pixels));
        if (auto shaper = MatrixShaperProfile::Read(icc); shaper && !shaper->IsSrgb()) pending = std::move(shaper);
    } else {
        pixels = InSrgb(factory, frame, pending);
    }
    Check(converter->Initialize(pixels.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          "converting the pixels");
    PremultipliedPixels result;
    result.colours = std::move(pending);
    result.width = static_cast<int>(width);
    result.height = static_cast<int>(height);
    result.bgra.resize(std::size_t(width) * height * 4);
    Check(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(result.bgra.size()), result.bgra.data()),
          "decoding");
    return result;
}

// Every format the system decodes keeps its transparency; colour profiles
// are left alone, as a texture's pixels are.
std::optional<BgraPicture> DecodeWithAlphaByPlatform(std::span<const std::uint8_t> bytes) {
    const OpenedFrame opened(bytes);
    ComPtr<IWICFormatConverter> converter;
    Check(opened.factory->CreateFormatConverter(&converter), "CreateFormatConverter");
    Check(converter->Initialize(opened.frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          "converting the pixels");
    BgraPicture picture{static_cast<int>(opened.width), static_cast<int>(opened.height), {}};
    picture.bgra.resize(std::size_t(opened.width) * opened.height * 4);
    Check(converter->CopyPixels(nullptr, opened.width * 4, static_cast<UINT>(picture.bgra.size()), picture.bgra.data()),
          "decoding");
    return picture;
}

// The Windows Imaging Component does not give a JPEG's coefficients.
std::optional<DibBitmap> DecodeJpegOnCores(std::span<const std::uint8_t>, std::int64_t) { return std::nullopt; }

// The Windows Imaging Component decodes a JPEG from its top only.
std::optional<DibBitmap> DecodeJpegInBands(std::span<const std::uint8_t>, std::int64_t) { return std::nullopt; }

DibBitmap DecodeWithPlatform(std::span<const std::uint8_t> bytes) {
    {
        // Blue-green-red already: copied row by row straight into the bitmap,
        // without the detour through premultiplied BGRA (a pass and a buffer
        // a third larger than the picture, which a 3840 × 2160 photo feels).
        const OpenedFrame opened(bytes);
        if (PlainBgr(opened, bytes)) {
            const auto width = static_cast<INT>(opened.width), height = static_cast<INT>(opened.height);
            DibBitmap picture(width, height, 24, DibBitmap::Uninitialised);
            for (INT y = 0; y < height; ++y) {
                const WICRect row{0, y, width, 1};
                Check(opened.frame->CopyPixels(&row, static_cast<UINT>(picture.stride()), static_cast<UINT>(width) * 3,
                                               picture.row(y)),
                      "decoding");
            }
            return picture;
        }
    }
    const PremultipliedPixels pixels = DecodePremultiplied(bytes);
    const auto width = static_cast<UINT>(pixels.width), height = static_cast<UINT>(pixels.height);
    DibBitmap picture(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24, DibBitmap::Uninitialised);
    for (UINT y = 0; y < height; ++y) {
        const std::uint8_t* in = pixels.bgra.data() + std::size_t(y) * width * 4;
        std::uint8_t* out = picture.row(static_cast<std::int32_t>(y));
        for (UINT x = 0; x < width; ++x, in += 4, out += 3) out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
    if (pixels.colours) pixels.colours->ConvertToSrgb(picture);
    return picture;
}

bool SystemRecognisesPicture(std::span<const std::uint8_t> head) {
    const ComApartment apartment;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IEnumUnknown> decoders;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) ||
        FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(head.data()), static_cast<DWORD>(head.size()))) ||
        FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &decoders)))
        return false;
    // Each installed decoder's own signature patterns, matched against the
    // head alone: no decoder is started on the file.
    for (;;) {
        ComPtr<IUnknown> component;
        ULONG got = 0;
        if (decoders->Next(1, &component, &got) != S_OK || got == 0) return false;
        ComPtr<IWICBitmapDecoderInfo> info;
        if (FAILED(component->QueryInterface(IID_PPV_ARGS(&info)))) continue;
        const LARGE_INTEGER start{};
        BOOL matches = FALSE;
        if (SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) &&
            SUCCEEDED(info->MatchesPattern(stream.get(), &matches)) && matches)
            return true;
    }
}

}  // namespace quorvane
