// JPEG, PNG and GIF decoding with Debian's libjpeg-turbo, libpng and giflib.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "imaging/PictureLoader.h"

namespace quorvane {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> signature) {
    if (bytes.size() < signature.size()) return false;
    return std::equal(signature.begin(), signature.end(), bytes.begin());
}

// ---- JPEG ----------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char firstWarning[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg-turbo warns (level -1) about damaged or missing scan data and fills
// it with grey; a picture taken from the user is still used, so the warning
// is only remembered. Other levels are trace messages.
void NoteJpegWarning(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level >= 0) return;
    if (errors->base.num_warnings++ == 0) (*info->err->format_message)(info, errors->firstWarning);
}

// `refuseMended`: a warning fails the decoding instead of passing.
DibBitmap DecodeJpeg(std::span<const std::uint8_t> bytes, bool refuseMended) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.emit_message = NoteJpegWarning;
    // Everything that must be cleaned up after a longjmp lives outside this frame's locals.
    DibBitmap picture;
    std::vector<std::uint8_t> line;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        throw PictureError(std::string("corrupt or unsupported JPEG file (") + errors.message + ")");
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    try {
        CheckPictureSize(info.image_width, info.image_height);
    } catch (const PictureError&) {
        jpeg_destroy_decompress(&info);
        throw;
    }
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
    if (refuseMended && errors.base.num_warnings > 0)
        throw PictureError(std::string("damaged JPEG data (") + errors.firstWarning + ")");
    return picture;
}

// ---- PNG -----------------------------------------------------------------

DibBitmap DecodePng(std::span<const std::uint8_t> bytes) {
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
    // Read with alpha and composite onto black ourselves, in the stored
    // (sRGB) values, as the BMP reader and the Windows decoder do; libpng's
    // own compositing works in linear light and would give other pixels.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw PictureError("corrupt or unsupported PNG file (" + message + ")");
    }
    DibBitmap picture(static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height), 24,
                      DibBitmap::Uninitialised);
    const std::uint8_t* in = pixels.data();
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

}  // namespace

DibBitmap DecodeWithPlatform(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return DecodeJpeg(bytes, false);
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return DecodePng(bytes);
    if (StartsWith(bytes, {'G', 'I', 'F', '8'})) return DecodeGif(bytes);
    throw PictureError("not a picture in a known format (JPEG, PNG, GIF or BMP)");
}

DibBitmap DecodeJpegWithPlatformStrictly(std::span<const std::uint8_t> jpeg) { return DecodeJpeg(jpeg, true); }

}  // namespace quorvane
