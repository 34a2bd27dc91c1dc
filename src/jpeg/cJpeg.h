// cJpeg: a baseline JPEG encoder (ITU-T T.81: sequential DCT, Huffman coding,
// 8-bit samples) with Huffman tables optimised for every image.
//
// Use in order: settings (SetQuality, SetSamplingFrequencies, SetComment),
// then SampleHDC to turn pixels into quantized coefficients, then SaveFile
// (or EncodeStream) to write the file. Misuse raises NumberedError: number 1
// with the encoder's own texts, 6 for overflow, 9 for subscript out of range.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/Surface.h"
#include "platform/ProcessorFeatures.h"

namespace quorvane {

class DibBitmap;

class cJpeg {
public:
    // SampleHDC statuses.
    static constexpr std::int32_t kSampled = 0, kSampleFailed = 1;
    // SaveFile statuses.
    static constexpr std::int32_t kSaved = 0, kNoFileName = 1, kFileExists = 2;

    cJpeg();
    cJpeg(const cJpeg&) = delete;
    cJpeg& operator=(const cJpeg&) = delete;
    ~cJpeg();

    std::int32_t Quality() const;
    // 1 to 100; any other value is ignored. Rebuilds both quantization tables.
    void SetQuality(std::int32_t vData);

    // Factors 1 to 4 for Y, Cb and Cr; H2, V2, H3, V3 all zero select greyscale.
    void SetSamplingFrequencies(std::int32_t H1, std::int32_t V1, std::int32_t H2, std::int32_t V2, std::int32_t H3,
                                std::int32_t V3);

    // UTF-8 text; written in ISO 8859-1, at most 65533 characters.
    const std::string& Comment() const;
    void SetComment(std::string_view Value);

    // Samples the lWidth × lHeight rectangle at (lSrcLeft, lSrcTop) of the
    // surface. Pixels outside the surface's bitmap read as black.
    std::int32_t SampleHDC(SurfaceHandle lHDC, std::int32_t lWidth, std::int32_t lHeight, std::int32_t lSrcLeft,
                           std::int32_t lSrcTop);

    // Whether SampleHDC may give the memory of the source rows it has sampled
    // back to the system, leaving them unreadable garbage: for a caller that
    // has no further use for the picture and would otherwise hold the picture
    // and its coefficients at once. Off unless asked for.
    void SetReleasesSampledRows(bool releases);

    // Writes the JPEG file; never replaces an existing file. Throws FileError
    // when the file cannot be written (no partial file is left).
    std::int32_t SaveFile(const std::filesystem::path& FileName);

    // The complete JPEG stream that SaveFile writes.
    std::vector<std::uint8_t> EncodeStream() const;

    // The pixels the decoders of the IJG family (libjpeg, libjpeg-turbo, with
    // their default integer inverse DCT and smooth chroma upsampling) make of
    // that stream, computed from the coefficients instead of decoding it:
    // into `pixels`, which is made 24-bit at the picture's size unless it is
    // already (its memory then serves). False, leaving `pixels` alone, for a
    // sampling other than colour at 4:4:4, 4:2:2 or 4:2:0. With
    // SetReleasesSampledRows the coefficients are given back as they are
    // used, so call it last.
    bool ReconstructPicture(DibBitmap& pixels, VectorLevel level = ChosenVectorLevel());

    // Table values in zig-zag order, for inspection (table 0 luminance, 1 chrominance).
    std::vector<std::int16_t> QuantizationTable(int table) const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The whole bitmap as a JPEG stream at the given quality, 4:2:0.
std::vector<std::uint8_t> EncodeJpeg(const DibBitmap& bitmap, int quality, std::string_view comment = {});

}  // namespace quorvane
