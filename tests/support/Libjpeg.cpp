/*
 * Wraps libjpeg-turbo's decoder and encoder over memory buffers. Both install OnError, so a
 * libjpeg failure longjmps back to the caller's setjmp, which destroys the libjpeg object, frees
 * any output buffer and throws the formatted message.
 */
#include "support/Libjpeg.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <csetjmp>
#include <stdexcept>

#include <jpeglib.h>

namespace quorvane::testing {
namespace {

struct ErrorManager {
    // Must stay the first member: info->err points at it, and OnError casts that pointer back to
    // the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // libjpeg's error exit must not return, so control goes back to the setjmp of the function
    // that installed this manager.
    std::longjmp(errors->jump, 1);
}

}  // namespace

DecodedJpeg DecodeJpeg(const std::vector<std::uint8_t>& bytes) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    DecodedJpeg decoded;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error(std::string("libjpeg: ") + errors.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Keeps COM markers of up to 0xFFFF bytes so that the loop below can collect them; each
    // becomes a string of its stored length and is not cut at a zero byte.
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        decoded.comments.emplace_back(reinterpret_cast<const char*>(m->data), m->data_length);
    // The file's own component count, read before the output is forced to RGB: a greyscale file
    // reports 1 even though it decodes to three channels.
    decoded.components = info.num_components;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    decoded.pixels = DibBitmap(static_cast<int>(info.output_width), static_cast<int>(info.output_height), 24);
    std::vector<std::uint8_t> line(info.output_width * 3);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&info, &row, 1);
        for (std::size_t x = 0; x < info.output_width; ++x)
            decoded.pixels.SetPixel(static_cast<int>(x), y, {line[3 * x], line[3 * x + 1], line[3 * x + 2]});
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

std::vector<std::uint8_t> EncodeWithLibjpeg(const DibBitmap& pixels, int quality, LibjpegVariant variant, int lumaH,
                                            int lumaV, int scans) {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw std::runtime_error(std::string("libjpeg: ") + errors.message);
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(pixels.width());
    info.image_height = static_cast<JDIMENSION>(pixels.height());
    info.input_components = 3;
    // The bitmap's rows are passed straight to libjpeg, so their bytes are read as blue, green,
    // red; this must come before jpeg_set_defaults, which picks its settings from it.
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = JDCT_FLOAT;
    info.optimize_coding = TRUE;
    // Only luminance changes; chroma keeps the defaults' 1 x 1, so 2 x 2 gives 4:2:0.
    info.comp_info[0].h_samp_factor = lumaH;
    info.comp_info[0].v_samp_factor = lumaV;
    if (variant == LibjpegVariant::Progressive) {
        jpeg_simple_progression(&info);
        if (scans > 0 && scans < info.num_scans) info.num_scans = scans;
    }
    // jpeg_set_colorspace rebuilds the component table, so the luminance sampling set above does
    // not carry over to Greyscale.
    if (variant == LibjpegVariant::Greyscale) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // libjpeg's memory destination allocated the buffer; it is released with free once copied.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

}  // namespace quorvane::testing
