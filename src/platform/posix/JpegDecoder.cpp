// JPEG decoding with Debian's libjpeg-turbo: the whole picture on one core,
// a progressive picture's pixels made from its coefficients on every core,
// and a plain picture decoded in two bands side by side.
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <malloc.h>

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/CoefficientDecoder.h"
#include "imaging/JpegFrame.h"
#include "imaging/JpegSegments.h"
#include "imaging/PictureLoader.h"
#include "platform/ParallelFor.h"
#include "platform/posix/FormatDecoders.h"

namespace quorvane {
namespace {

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

}  // namespace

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

namespace {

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
    // The coefficients libjpeg-turbo kept (tens of megabytes for a 4K
    // picture) go back to the system: the encoder takes its memory in blocks
    // of its own, so the heap would hold them unused until the run ends.
    malloc_trim(0);
    return made;
}

std::optional<DibBitmap> DecodeJpegInBands(std::span<const std::uint8_t> jpeg, std::int64_t fromPixels) {
    const std::optional<JpegSize> size = PlainJpegSize(jpeg);
    if (!size || std::int64_t(size->width) * size->height < fromPixels || ParallelParts() < 2) return std::nullopt;
    CheckPictureSize(size->width, size->height);  // before the picture's memory is taken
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

}  // namespace quorvane
