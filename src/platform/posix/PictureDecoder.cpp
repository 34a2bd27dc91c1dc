// JPEG, PNG, GIF, TIFF and WebP decoding with Debian's libjpeg-turbo,
// libpng, giflib, libtiff and libwebp.
#include <array>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "imaging/CoefficientDecoder.h"
#include "imaging/JpegFrame.h"
#include "imaging/JpegSegments.h"
#include "imaging/PictureLoader.h"
#include "platform/ParallelFor.h"
#include "platform/posix/ColourProfile.h"

namespace quorvane {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> signature) {
    if (bytes.size() < signature.size()) return false;
    return std::equal(signature.begin(), signature.end(), bytes.begin());
}

// ---- JPEG ----------------------------------------------------------------

// Whether the coefficient decoder (CoefficientDecoder.h) makes the pixels the
// decoders here make: libjpeg-turbo with the libjpeg 6b interface, at its
// default integer inverse DCT and smooth upsampling (the IJG's own libjpeg 7
// and later upsample chroma another way).
#if defined(LIBJPEG_TURBO_VERSION) && JPEG_LIB_VERSION == 62
constexpr bool kCoefficientDecoderFollowsLibjpeg = true;
#else
constexpr bool kCoefficientDecoderFollowsLibjpeg = false;
#endif

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool damaged = false;  // a warning about the data, not an error of the library
    bool inScans = false;  // past the header
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg-turbo only warns about data that ends early or does not decode, and
// fills what is missing with grey: such a picture is refused, not turned into
// game files. Stray bytes between the header's markers lose no pixel and
// pass; after scan data they mean the data did not decode to its end.
void OnJpegWarning(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level >= 0 || (info->err->msg_code == JWRN_EXTRANEOUS_DATA && !errors->inScans)) return;
    errors->damaged = true;
    OnJpegError(info);
}

// A decompressor that reports through `errors` (its jump buffer must be set
// by the caller's own frame).
void ReportThrough(jpeg_decompress_struct& info, JpegErrors& errors) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.emit_message = OnJpegWarning;
}

// Creates the decompressor on `bytes` and reads the header; returns the
// colour profile, empty when there is none. Call under the caller's setjmp.
std::vector<std::uint8_t> StartDecompressing(jpeg_decompress_struct& info, std::span<const std::uint8_t> bytes) {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);  // where an ICC profile travels
    jpeg_read_header(&info, TRUE);
    std::vector<std::uint8_t> profile;
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    if (jpeg_read_icc_profile(&info, &icc, &iccLength) && icc) profile.assign(icc, icc + iccLength);
    std::free(icc);
    return profile;
}

PictureError JpegFailure(const JpegErrors& errors) {
    return PictureError(std::string(errors.damaged ? "damaged or incomplete JPEG file (" : "corrupt or unsupported JPEG file (") +
                        errors.message + ")");
}

// Whether a progressive JPEG's pixels are better made on every core from
// its coefficients (DecodeCoefficients): libjpeg-turbo reads the whole file
// into coefficients before it makes the first row anyway, and then makes the
// rows on one core. Plain YCbCr at 4:2:0, 4:2:2 or 4:4:4, no colour
// profile.
std::optional<ChromaSize> ChromaSizeOfFrame(const jpeg_decompress_struct& info) {
    const jpeg_component_info* c = info.comp_info;
    return ChromaSizeOf(c[0].h_samp_factor, c[0].v_samp_factor, c[1].h_samp_factor, c[1].v_samp_factor,
                        c[2].h_samp_factor, c[2].v_samp_factor);
}

bool WorthDecodingOnCores(const jpeg_decompress_struct& info, bool hasProfile) {
    if (!kCoefficientDecoderFollowsLibjpeg || !info.progressive_mode || hasProfile || info.num_components != 3 ||
        info.jpeg_color_space != JCS_YCbCr || info.data_precision != 8 || ParallelParts() < 2)
        return false;
    return ChromaSizeOfFrame(info).has_value();
}

// The pixels of a JPEG whose coefficients libjpeg-turbo has read, made from
// them as its own output pass would make them; nothing when it would not
// make them that way: a table beyond 8 bits, or coefficients left unrefined
// (its output pass then smooths the blocks).
std::optional<DibBitmap> PixelsFromCoefficients(jpeg_decompress_struct& info, jvirt_barray_ptr* arrays) {
    CoefficientFrame frame;
    frame.width = static_cast<std::int32_t>(info.image_width);
    frame.height = static_cast<std::int32_t>(info.image_height);
    frame.chroma = *ChromaSizeOfFrame(info);  // WorthDecodingOnCores has looked
    frame.order = CoefficientOrder::Natural;
    std::array<std::array<std::int16_t, 64>, 3> tables{};
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        for (int k = 0; k < 64; ++k)
            if (info.coef_bits[c][k] > 0 || (k < 10 && info.coef_bits[c][k] != 0)) return std::nullopt;
        if (!component.quant_table) return std::nullopt;
        for (int k = 0; k < 64; ++k) {
            const unsigned value = component.quant_table->quantval[k];
            if (value > 255) return std::nullopt;
            tables[c][k] = static_cast<std::int16_t>(value);
        }
        CoefficientComponent& to = frame.components[c];
        to.blocksWide = static_cast<std::int32_t>(component.width_in_blocks);
        to.blocksHigh = static_cast<std::int32_t>(component.height_in_blocks);
        to.quant = tables[c].data();
        // The arrays are whole in memory (libjpeg-turbo keeps no backing
        // store), so the rows' addresses stay valid after each access.
        for (JDIMENSION row = 0; row < component.height_in_blocks; row += component.v_samp_factor) {
            const JDIMENSION rows = std::min<JDIMENSION>(component.v_samp_factor, component.height_in_blocks - row);
            JBLOCKARRAY blocks = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), arrays[c], row,
                                                                 rows, FALSE);
            for (JDIMENSION r = 0; r < rows; ++r) to.blockRows.push_back(reinterpret_cast<const std::int16_t*>(blocks[r]));
        }
    }
    DibBitmap picture;
    DecodeCoefficients(frame, picture);
    return picture;
}

DibBitmap DecodeJpeg(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& profile) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    ReportThrough(info, errors);
    // Everything that must be cleaned up after a longjmp lives outside this frame's locals.
    DibBitmap picture;
    std::vector<std::uint8_t> line;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        throw JpegFailure(errors);
    }
    profile = StartDecompressing(info, bytes);
    try {
        CheckPictureSize(info.image_width, info.image_height);
    } catch (const PictureError&) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    errors.inScans = true;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    picture = DibBitmap(static_cast<std::int32_t>(info.output_width), static_cast<std::int32_t>(info.output_height), 24,
                        DibBitmap::Uninitialised);
    line.resize(std::size_t(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        const auto y = static_cast<std::int32_t>(info.output_scanline);
        JSAMPROW row = cmyk ? line.data() : picture.row(y);
        jpeg_read_scanlines(&info, &row, 1);
        if (!cmyk) continue;
        // Adobe writes CMYK inverted: each stored value is 255 − ink.
        std::uint8_t* out = picture.row(y);
        for (std::size_t x = 0; x < info.output_width; ++x, out += 3) {
            const unsigned c = line[4 * x], m = line[4 * x + 1], yy = line[4 * x + 2], k = line[4 * x + 3];
            out[0] = static_cast<std::uint8_t>((yy * k + 127) / 255);
            out[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
            out[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

struct JpegSize {
    int width, height;
};

// The size of a baseline three-component JPEG with no application segment
// but JFIF's (so no colour profile and no orientation to apply); nothing for
// any other.
std::optional<JpegSize> PlainJpegSize(std::span<const std::uint8_t> jpeg) {
    bool plain = true;
    ForEachJpegHeaderSegment(jpeg, [&](int marker, std::span<const std::uint8_t>) {
        if (marker >= 0xE1 && marker <= 0xEF) plain = false;
        return plain;
    });
    if (!plain) return std::nullopt;
    try {
        const JpegFrame frame = ReadJpegFrame(jpeg);
        if (!frame.Baseline() || frame.Nf != 3 || frame.X <= 0 || frame.Y <= 0) return std::nullopt;
        return JpegSize{frame.X, frame.Y};
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// Rows [first, end) of a plain JPEG decoded into `picture`, which has the
// JPEG's size. The decoder skips to two MCU rows above `first` and those rows
// are thrown away: the colour upsampling at `first` then reads the rows above
// it as in a whole decode, however the decoder treats the row it skips to.
void DecodeJpegRows(std::span<const std::uint8_t> bytes, DibBitmap& picture, int first, int end) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    ReportThrough(info, errors);
    std::vector<std::uint8_t> discarded;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        throw JpegFailure(errors);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    errors.inScans = true;
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    if (int(info.output_width) != picture.width() || int(info.output_height) != picture.height() ||
        info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        throw PictureError("the bands of a picture disagree about its size");
    }
    const int context = 2 * info.max_v_samp_factor * DCTSIZE;
    if (first > context) jpeg_skip_scanlines(&info, static_cast<JDIMENSION>(first - context));
    discarded.resize(std::size_t(info.output_width) * 3);
    while (int(info.output_scanline) < end) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = y < first ? discarded.data() : picture.row(y);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_destroy_decompress(&info);  // the rows below `end` are another band's
}

// ---- PNG -----------------------------------------------------------------

// The PNG's pixels with their transparency, straight.
BgraPicture DecodePngBgra(std::span<const std::uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw PictureError(std::string("corrupt or unsupported PNG file (") + image.message + ")");
    try {
        CheckPictureSize(image.width, image.height);
    } catch (const PictureError&) {
        png_image_free(&image);
        throw;
    }
    image.format = PNG_FORMAT_BGRA;
    BgraPicture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                        std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, picture.bgra.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw PictureError("corrupt or unsupported PNG file (" + message + ")");
    }
    return picture;
}

DibBitmap DecodePng(std::span<const std::uint8_t> bytes) {
    // Read with alpha and composite onto black ourselves, in the stored
    // (sRGB) values, as the BMP reader and the Windows decoder do; libpng's
    // own compositing works in linear light and would give other pixels.
    const BgraPicture pixels = DecodePngBgra(bytes);
    DibBitmap picture(pixels.width, pixels.height, 24, DibBitmap::Uninitialised);
    const std::uint8_t* in = pixels.bgra.data();
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        std::uint8_t* out = picture.row(y);
        for (std::int32_t x = 0; x < picture.width(); ++x, in += 4, out += 3)
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((in[c] * in[3] + 127) / 255);
    }
    return picture;
}

// ---- GIF -----------------------------------------------------------------

struct MemoryInput {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* to, int count) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), input->bytes.size() - input->position);
    std::memcpy(to, input->bytes.data() + input->position, n);
    input->position += n;
    return static_cast<int>(n);
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int ignored;
        if (gif) DGifCloseFile(gif, &ignored);
    }
};

[[noreturn]] void GifFailure(int error) {
    const char* text = GifErrorString(error);
    throw PictureError(std::string("corrupt or unsupported GIF file (") + (text ? text : "unknown error") + ")");
}

// The first frame, placed on the logical screen; pixels the frame leaves
// uncovered or marks transparent are black.
DibBitmap DecodeGif(std::span<const std::uint8_t> bytes) {
    MemoryInput input{bytes};
    int error = 0;
    GifCloser file{DGifOpen(&input, ReadGifBytes, &error)};
    GifFileType* gif = file.gif;
    if (!gif) GifFailure(error);
    CheckPictureSize(gif->SWidth, gif->SHeight);

    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) GifFailure(gif->Error);
        if (record == TERMINATE_RECORD_TYPE) throw PictureError("GIF file holds no picture");
        if (record == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* extension;
            if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) GifFailure(gif->Error);
            while (extension) {
                GraphicsControlBlock control;
                if (code == GRAPHICS_EXT_FUNC_CODE && DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
                code = CONTINUE_EXT_FUNC_CODE;
                if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) GifFailure(gif->Error);
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif) == GIF_ERROR) GifFailure(gif->Error);
        const GifImageDesc& frame = gif->Image;
        const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!colours) throw PictureError("corrupt GIF file (no colour table)");
        CheckPictureSize(frame.Width, frame.Height);
        DibBitmap picture(gif->SWidth, gif->SHeight, 24);
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
        // Interlaced frames arrive in four passes: every 8th row from 0, from 4, every 4th from 2, every 2nd from 1.
        const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int first = frame.Interlace ? starts[pass] : 0, step = frame.Interlace ? steps[pass] : 1;
            for (int row = first; row < frame.Height; row += step) {
                if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) GifFailure(gif->Error);
                const int y = frame.Top + row;
                if (y < 0 || y >= gif->SHeight) continue;
                for (int x = 0; x < frame.Width; ++x) {
                    const int px = frame.Left + x, index = line[static_cast<std::size_t>(x)];
                    if (px < 0 || px >= gif->SWidth || index == transparent || index >= colours->ColorCount) continue;
                    const GifColorType& c = colours->Colors[index];
                    picture.SetPixel(px, y, {c.Red, c.Green, c.Blue});
                }
            }
        }
        return picture;
    }
}

// ---- TIFF ----------------------------------------------------------------

// libtiff reads through these from memory; its messages are collected, not printed.
struct TiffInput {
    std::span<const std::uint8_t> bytes;
    toff_t position = 0;
};

tsize_t TiffRead(thandle_t handle, tdata_t to, tsize_t count) {
    auto* in = static_cast<TiffInput*>(handle);
    if (in->position >= in->bytes.size() || count <= 0) return 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), in->bytes.size() - in->position);
    std::memcpy(to, in->bytes.data() + in->position, n);
    in->position += n;
    return static_cast<tsize_t>(n);
}
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* in = static_cast<TiffInput*>(handle);
    const toff_t base = whence == SEEK_CUR ? in->position : whence == SEEK_END ? in->bytes.size() : 0;
    in->position = base + offset;
    return in->position;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<TiffInput*>(handle)->bytes.size(); }
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

thread_local std::string tiffMessage;
void TiffMessage(const char*, const char* format, va_list arguments) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (tiffMessage.empty()) tiffMessage = text;
}

// The first page, turned by its orientation tag, with transparent parts on black.
DibBitmap DecodeTiff(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& profile) {
    TIFFSetErrorHandler(TiffMessage);
    TIFFSetWarningHandler(nullptr);
    tiffMessage.clear();
    TiffInput input{bytes};
    struct Closer {
        TIFF* tiff;
        ~Closer() {
            if (tiff) TIFFClose(tiff);
        }
    } file{TIFFClientOpen("picture", "rm", &input, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap)};
    if (!file.tiff) throw PictureError("corrupt or unsupported TIFF file (" + tiffMessage + ")");
    std::uint32_t width = 0, height = 0;
    TIFFGetField(file.tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(file.tiff, TIFFTAG_IMAGELENGTH, &height);
    CheckPictureSize(width, height);
    std::uint32_t iccLength = 0;
    void* icc = nullptr;
    if (TIFFGetField(file.tiff, TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc)
        profile.assign(static_cast<const std::uint8_t*>(icc), static_cast<const std::uint8_t*>(icc) + iccLength);
    std::vector<std::uint32_t> raster(std::size_t(width) * height);
    if (!TIFFReadRGBAImageOriented(file.tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
        throw PictureError("corrupt or unsupported TIFF file (" + tiffMessage + ")");
    // A damaged strip or tile is reported while the picture still comes back.
    if (!tiffMessage.empty()) throw PictureError("damaged or incomplete TIFF file (" + tiffMessage + ")");
    // The RGBA reader gives colours premultiplied by their alpha: composited onto black.
    DibBitmap picture(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24, DibBitmap::Uninitialised);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t* in = raster.data() + std::size_t(y) * width;
        std::uint8_t* out = picture.row(static_cast<std::int32_t>(y));
        for (std::uint32_t x = 0; x < width; ++x, out += 3)
            out[0] = static_cast<std::uint8_t>(TIFFGetB(in[x])), out[1] = static_cast<std::uint8_t>(TIFFGetG(in[x])),
            out[2] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
    }
    return picture;
}

// ---- WebP ----------------------------------------------------------------

DibBitmap DecodeWebp(std::span<const std::uint8_t> bytes) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        throw PictureError("corrupt or unsupported WebP file");
    if (features.has_animation) throw PictureError("animated WebP files are not supported");
    CheckPictureSize(features.width, features.height);
    int width = 0, height = 0;
    std::uint8_t* pixels = WebPDecodeBGRA(bytes.data(), bytes.size(), &width, &height);
    if (!pixels) throw PictureError("damaged or incomplete WebP file");
    DibBitmap picture(width, height, 24, DibBitmap::Uninitialised);
    const std::uint8_t* in = pixels;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = picture.row(y);
        for (int x = 0; x < width; ++x, in += 4, out += 3)
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((in[c] * in[3] + 127) / 255);
    }
    WebPFree(pixels);
    return picture;
}

}  // namespace

std::optional<DibBitmap> DecodeJpegOnCores(std::span<const std::uint8_t> jpeg, std::int64_t fromPixels) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    ReportThrough(info, errors);
    std::optional<DibBitmap> made;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        throw JpegFailure(errors);
    }
    const bool hasProfile = !StartDecompressing(info, jpeg).empty();
    if (!WorthDecodingOnCores(info, hasProfile) ||
        std::int64_t(info.image_width) * info.image_height < fromPixels) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    errors.inScans = true;
    try {
        CheckPictureSize(info.image_width, info.image_height);  // before its coefficients are allocated
        jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
        made = PixelsFromCoefficients(info, arrays);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    jpeg_destroy_decompress(&info);
    return made;
}

std::optional<DibBitmap> DecodeJpegInBands(std::span<const std::uint8_t> jpeg, std::int64_t fromPixels) {
    const std::optional<JpegSize> size = PlainJpegSize(jpeg);
    if (!size || std::int64_t(size->width) * size->height < fromPixels || ParallelParts() < 2) return std::nullopt;
    DibBitmap picture(size->width, size->height, 24, DibBitmap::Uninitialised);
    // The band below skips the band above without making its pixels (only
    // its coded data is read), so the upper band is the larger one.
    const int split = std::max(1, size->height * 3 / 5);
    const int bounds[] = {0, split, size->height};
    std::exception_ptr failure;
    std::mutex failureMutex;
    ParallelFor(2, 1, [&](long firstBand, long endBand, int) {
        for (long band = firstBand; band < endBand; ++band) {
            try {
                DecodeJpegRows(jpeg, picture, bounds[band], bounds[band + 1]);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
            }
        }
    });
    if (failure) std::rethrow_exception(failure);
    return picture;
}

// Transparency is kept for PNG, the format textures are edited in.
std::optional<BgraPicture> DecodeWithAlphaByPlatform(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return DecodePngBgra(bytes);
    return std::nullopt;
}

DibBitmap DecodeWithPlatform(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> profile;
    const auto inSrgb = [&](DibBitmap picture) {
        ConvertToSrgb(picture, profile);
        return picture;
    };
    if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) {
        // Below a megapixel the threads cost more than they save.
        if (std::optional<DibBitmap> made = DecodeJpegOnCores(bytes, std::int64_t(1) << 20)) return std::move(*made);
        return inSrgb(DecodeJpeg(bytes, profile));
    }
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        profile = PngColourProfile(bytes);
        return inSrgb(DecodePng(bytes));
    }
    if (StartsWith(bytes, {'G', 'I', 'F', '8'})) return DecodeGif(bytes);
    if (StartsWith(bytes, {'I', 'I', 42, 0}) || StartsWith(bytes, {'M', 'M', 0, 42}))
        return inSrgb(DecodeTiff(bytes, profile));
    if (bytes.size() >= 12 && StartsWith(bytes, {'R', 'I', 'F', 'F'}) && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
        return DecodeWebp(bytes);
    throw PictureError("not a picture in a known format (JPEG, PNG, GIF, BMP, TIFF or WebP)");
}

}  // namespace quorvane
