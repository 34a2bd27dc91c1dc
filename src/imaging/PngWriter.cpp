#include "imaging/PngWriter.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "imaging/PictureLimits.h"
#include "imaging/PictureLoader.h"
#include "platform/ParallelFor.h"
#include "platform/UninitialisedAllocator.h"

namespace quorvane {
namespace {

using Buffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC

// A picture of one band is deflated whole by libdeflate at this level: on
// the photographs and textures of a client folder it writes files no larger
// than zlib's level 7 with Z_FILTERED (what ImageMagick writes) in a third of
// the time (measured on the texture benchmark's folder; see the README).
constexpr int kWholeLevel = 7;
// Bands are deflated by zlib, which can start a stream from the window of
// the band before and end one at a byte boundary without ending the stream
// (libdeflate can neither). Run-length matches only: on large pictures the
// speed is the point.
constexpr int kBandLevel = 1;
constexpr int kBandStrategy = Z_RLE;
constexpr int kMemoryLevel = 9;
// RFC 1950 2.2: CMF 0x78 is deflate with a 32 KiB window; FLEVEL 0 says
// "fastest" (as zlib says it for Z_RLE), and FCHECK makes CMF * 256 + FLG a
// multiple of 31.
constexpr std::array<std::uint8_t, 2> kZlibHeader = {0x78, 0x01};
static_assert((kZlibHeader[0] * 256 + kZlibHeader[1]) % 31 == 0);
constexpr std::size_t kWindow = 32768;  // RFC 1951: distances reach 32 KiB back

// ISO/IEC 15948 (PNG) 9.2: the filter types.
enum Filter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

void PutBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
    return static_cast<std::uint32_t>(crc32_z(crc, bytes, count));
}

// A whole chunk: length, type, data, CRC over type and data.
void AppendChunk(std::vector<std::uint8_t>& file, const char (&type)[5], const std::uint8_t* data, std::size_t length) {
    const std::size_t at = file.size();
    file.resize(at + kChunkOverhead + length);
    PutBigEndian(&file[at], static_cast<std::uint32_t>(length));
    std::memcpy(&file[at + 4], type, 4);
    if (length > 0) std::memcpy(&file[at + 8], data, length);
    PutBigEndian(&file[at + 8 + length], Crc(0, &file[at + 4], 4 + length));
}

// One row in PNG's byte order: red, green, blue (and alpha).
void ToPngOrder(const std::uint8_t* pixels, std::int32_t width, PngSource source, std::uint8_t* row) {
    if (source == PngSource::Bgr) {
        for (std::int32_t x = 0; x < width; ++x, pixels += 3, row += 3) {
            row[0] = pixels[2];
            row[1] = pixels[1];
            row[2] = pixels[0];
        }
    } else {
        for (std::int32_t x = 0; x < width; ++x, pixels += 4, row += 4) {
            row[0] = pixels[2];
            row[1] = pixels[1];
            row[2] = pixels[0];
            row[3] = pixels[3];
        }
    }
}

// ISO/IEC 15948 (PNG) 9.4: of a (left), b (above) and c (above left), the one
// nearest to a + b - c; ties go to a, then to b.
inline std::uint8_t PaethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Byte x of a row filtered by `filter`, with a, b and c as in PaethPredictor.
template <Filter filter>
inline std::uint8_t Filtered(int x, int a, int b, int c) {
    if constexpr (filter == kNone) return static_cast<std::uint8_t>(x);
    if constexpr (filter == kSub) return static_cast<std::uint8_t>(x - a);
    if constexpr (filter == kUp) return static_cast<std::uint8_t>(x - b);
    if constexpr (filter == kAverage) return static_cast<std::uint8_t>(x - ((a + b) >> 1));
    if constexpr (filter == kPaeth) return static_cast<std::uint8_t>(x - PaethPredictor(a, b, c));
}

// The rows are kept with kRowLead zero bytes before their first byte, so
// that "left of the first pixel" reads zeros, as ISO/IEC 15948 (PNG) 9.2 has
// it, and the loops below need no test for it (and vectorise).
constexpr std::size_t kRowLead = 4;

// The filtered row's bytes taken as signed values, summed without their
// signs: the minimum sum of absolute differences heuristic (ISO/IEC
// 15948 (PNG) 12.8).
template <Filter filter, int pixelBytes>
std::uint32_t SumOfAbsolute(const std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    std::uint32_t sum = 0;  // at most 128 a byte: rows of 2^24 bytes fit
    // Signed indices: left of the first pixel lies before `row` (kRowLead),
    // which an unsigned index would reach by wrapping round.
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(bytes); ++i) {
        const std::uint8_t value = Filtered<filter>(row[i], row[i - pixelBytes], above[i], above[i - pixelBytes]);
        sum += value < 128 ? value : 256 - value;
    }
    return sum;
}

template <Filter filter, int pixelBytes>
void ApplyFilter(const std::uint8_t* row, const std::uint8_t* above, std::size_t bytes, std::uint8_t* out) {
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(bytes); ++i)
        out[i] = Filtered<filter>(row[i], row[i - pixelBytes], above[i], above[i - pixelBytes]);
}

// Writes the filter type and the filtered row (bytes + 1 bytes) to `out`.
template <int pixelBytes>
void FilterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t bytes, std::uint8_t* out) {
    const std::array<std::uint32_t, 5> sums = {
        SumOfAbsolute<kNone, pixelBytes>(row, above, bytes), SumOfAbsolute<kSub, pixelBytes>(row, above, bytes),
        SumOfAbsolute<kUp, pixelBytes>(row, above, bytes), SumOfAbsolute<kAverage, pixelBytes>(row, above, bytes),
        SumOfAbsolute<kPaeth, pixelBytes>(row, above, bytes)};
    // The lowest type wins a tie.
    const Filter filter = static_cast<Filter>(std::min_element(sums.begin(), sums.end()) - sums.begin());
    out[0] = filter;
    switch (filter) {
        case kNone: std::memcpy(out + 1, row, bytes); break;
        case kSub: ApplyFilter<kSub, pixelBytes>(row, above, bytes, out + 1); break;
        case kUp: ApplyFilter<kUp, pixelBytes>(row, above, bytes, out + 1); break;
        case kAverage: ApplyFilter<kAverage, pixelBytes>(row, above, bytes, out + 1); break;
        case kPaeth: ApplyFilter<kPaeth, pixelBytes>(row, above, bytes, out + 1); break;
    }
}

struct Layout {
    std::size_t rowBytes;      // pixel bytes of a row
    int pixelBytes;            // 3 or 4
    std::int32_t bandRows;     // rows of every band but the last
    std::int32_t bands;
};

// A band's part of the one IDAT stream, as a whole IDAT chunk: the zlib
// header in the first band's, the Adler-32 of all filtered rows after the
// last band's (added once every band is done).
struct Band {
    Buffer chunk;
    std::uint32_t crc = 0;    // of the chunk's type and data so far
    std::uint32_t adler = 1;  // of this band's filtered rows alone
    std::size_t filteredBytes = 0;
};

struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// Filters and deflates bands one after the other on one thread, keeping its
// buffers and its deflate state from one band to the next.
class BandDeflater {
public:
    BandDeflater(const PngPixels& pixels, const Layout& layout) : pixels_(pixels), layout_(layout) {}
    ~BandDeflater() {
        if (started_) deflateEnd(&stream_);
    }
    BandDeflater(const BandDeflater&) = delete;
    BandDeflater& operator=(const BandDeflater&) = delete;

    // The whole picture as one band: a complete zlib stream by libdeflate.
    void DeflateWhole(Band& band) {
        FilterRows(0, pixels_.height);
        if (!whole_) {
            whole_.reset(libdeflate_alloc_compressor(kWholeLevel));
            if (!whole_) throw PictureError("PNG encoding failed: no memory for libdeflate");
        }
        band.chunk.resize(8 + libdeflate_zlib_compress_bound(whole_.get(), filtered_.size()));
        const std::size_t written = libdeflate_zlib_compress(whole_.get(), filtered_.data(), filtered_.size(),
                                                             band.chunk.data() + 8, band.chunk.size() - 8);
        // The bound is what libdeflate promises to fit.
        if (written == 0) throw PictureError("PNG encoding failed: libdeflate ran out of room");
        band.chunk.resize(8 + written);
        FinishChunk(band);
    }

    // Band `index` of several: raw deflate data that a band after it continues.
    void Deflate(std::int32_t index, Band& band) {
        const std::int32_t first = index * layout_.bandRows;
        const std::int32_t end = std::min(pixels_.height, first + layout_.bandRows);
        const bool last = index == layout_.bands - 1;
        // The rows before the band whose filtered bytes reach into the last
        // 32 KiB before it: the window the band's matches may point into, as
        // one stream deflating every row would have had it.
        const std::size_t filteredRow = layout_.rowBytes + 1;
        const std::int32_t windowRows =
            std::min<std::int32_t>(first, static_cast<std::int32_t>((kWindow + filteredRow - 1) / filteredRow));
        FilterRows(first - windowRows, end);
        const std::size_t before = std::size_t(windowRows) * filteredRow;
        const std::size_t window = std::min(before, kWindow);
        const std::uint8_t* rows = filtered_.data() + before;
        band.filteredBytes = std::size_t(end - first) * filteredRow;
        band.adler = static_cast<std::uint32_t>(adler32_z(1, rows, band.filteredBytes));

        Start();
        if (window > 0 && deflateSetDictionary(&stream_, rows - window, static_cast<uInt>(window)) != Z_OK)
            throw PictureError("PNG encoding failed: deflate refused the window of the band before");
        const std::size_t head = 8 + (index == 0 ? kZlibHeader.size() : 0);
        // The flush at a band's end adds an empty stored block (5 bytes) to
        // what deflateBound allows for the data.
        band.chunk.resize(head + deflateBound(&stream_, static_cast<uLong>(band.filteredBytes)) + 16);
        stream_.next_in = const_cast<Bytef*>(rows);
        stream_.avail_in = static_cast<uInt>(band.filteredBytes);
        std::size_t written = head;
        for (;;) {
            stream_.next_out = band.chunk.data() + written;
            stream_.avail_out = static_cast<uInt>(band.chunk.size() - written);
            const int result = deflate(&stream_, last ? Z_FINISH : Z_SYNC_FLUSH);
            written = band.chunk.size() - stream_.avail_out;
            if (result == Z_STREAM_END || (!last && result == Z_OK && stream_.avail_out > 0)) break;
            if (result != Z_OK && result != Z_BUF_ERROR) throw PictureError("PNG encoding failed in deflate");
            band.chunk.resize(band.chunk.size() * 2);
        }
        band.chunk.resize(written);
        if (index == 0) std::memcpy(band.chunk.data() + 8, kZlibHeader.data(), kZlibHeader.size());
        FinishChunk(band);
    }

private:
    static void FinishChunk(Band& band) {
        PutBigEndian(band.chunk.data(), static_cast<std::uint32_t>(band.chunk.size() - 8));
        std::memcpy(band.chunk.data() + 4, "IDAT", 4);
        band.crc = Crc(0, band.chunk.data() + 4, band.chunk.size() - 4);
    }

    void Start() {
        if (started_) {
            deflateReset(&stream_);
            return;
        }
        // Negative window bits: a raw deflate stream, the zlib header and
        // Adler-32 being written here, once for all bands.
        if (deflateInit2(&stream_, kBandLevel, Z_DEFLATED, -15, kMemoryLevel, kBandStrategy) != Z_OK)
            throw PictureError("PNG encoding failed: deflate could not start");
        started_ = true;
    }

    // Filters rows [from, end) into filtered_, each after its filter type.
    void FilterRows(std::int32_t from, std::int32_t end) {
        const std::size_t bytes = layout_.rowBytes;
        filtered_.resize(std::size_t(end - from) * (bytes + 1));
        above_.assign(kRowLead + bytes, 0);
        current_.assign(kRowLead + bytes, 0);
        std::uint8_t* above = above_.data() + kRowLead;
        std::uint8_t* current = current_.data() + kRowLead;
        if (from > 0) ToPngOrder(RowAt(from - 1), pixels_.width, pixels_.source, above);
        std::uint8_t* out = filtered_.data();
        for (std::int32_t y = from; y < end; ++y, out += bytes + 1) {
            ToPngOrder(RowAt(y), pixels_.width, pixels_.source, current);
            if (layout_.pixelBytes == 3) FilterRow<3>(current, above, bytes, out);
            else FilterRow<4>(current, above, bytes, out);
            std::swap(above, current);
        }
    }

    const std::uint8_t* RowAt(std::int32_t y) const { return pixels_.top + std::ptrdiff_t(y) * pixels_.stride; }

    const PngPixels& pixels_;
    const Layout& layout_;
    z_stream stream_{};
    bool started_ = false;
    // Per deflater, not thread_local: freeing thread_local buffers as a
    // thread of ParallelFor ended hung the Windows build under Wine.
    Buffer filtered_, above_, current_;
    std::unique_ptr<libdeflate_compressor, FreeCompressor> whole_;
};

}  // namespace

std::vector<std::uint8_t> WritePng(const PngPixels& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0)
        throw PictureError("PNG encoding failed: invalid picture size " + std::to_string(pixels.width) + "x" +
                           std::to_string(pixels.height));
    Layout layout{};
    layout.pixelBytes = pixels.source == PngSource::Bgr ? 3 : 4;
    layout.rowBytes = std::size_t(pixels.width) * std::size_t(layout.pixelBytes);
    const std::size_t filteredRow = layout.rowBytes + 1;
    layout.bandRows = static_cast<std::int32_t>(
        std::clamp<std::size_t>((kPngBandBytes + filteredRow - 1) / filteredRow, 1, std::size_t(pixels.height)));
    layout.bands = (pixels.height + layout.bandRows - 1) / layout.bandRows;
    // A band's chunk has to fit a chunk's 31-bit length, its input deflate's
    // 32-bit counts: a row of up to 2^31 - 1 pixels of 4 bytes would not.
    if (std::size_t(layout.bandRows) * filteredRow > (std::size_t(1) << 30))
        throw PictureError("PNG encoding failed: rows of " + std::to_string(pixels.width) + " pixels are too long");

    std::vector<Band> bands(static_cast<std::size_t>(layout.bands));
    if (layout.bands == 1) {
        BandDeflater(pixels, layout).DeflateWhole(bands[0]);
    } else {
        ParallelFor(layout.bands, 1, [&](long begin, long end, int) {
            BandDeflater deflater(pixels, layout);
            for (long index = begin; index < end; ++index)
                deflater.Deflate(static_cast<std::int32_t>(index), bands[static_cast<std::size_t>(index)]);
        });
        // RFC 1950: the stream ends with the Adler-32 of all the data, here
        // of every band's filtered rows joined (zlib combines the bands' sums).
        std::uint32_t adler = bands[0].adler;
        for (std::size_t i = 1; i < bands.size(); ++i)
            adler = static_cast<std::uint32_t>(
                adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].filteredBytes)));
        Band& lastBand = bands.back();
        std::array<std::uint8_t, 4> adlerBytes{};
        PutBigEndian(adlerBytes.data(), adler);
        lastBand.chunk.insert(lastBand.chunk.end(), adlerBytes.begin(), adlerBytes.end());
        PutBigEndian(lastBand.chunk.data(), static_cast<std::uint32_t>(lastBand.chunk.size() - 8));
        lastBand.crc = Crc(lastBand.crc, adlerBytes.data(), adlerBytes.size());
    }

    std::size_t size = kSignature.size() + kChunkOverhead + 13 + kChunkOverhead;
    for (const Band& band : bands) size += band.chunk.size() + 4;
    std::vector<std::uint8_t> file;
    file.reserve(size);
    file.assign(kSignature.begin(), kSignature.end());
    // ISO/IEC 15948 (PNG) 11.2.2: width, height, bit depth 8, colour type 2
    // (RGB) or 6 (RGBA), deflate, adaptive filtering, no interlace.
    std::array<std::uint8_t, 13> header{};
    PutBigEndian(&header[0], static_cast<std::uint32_t>(pixels.width));
    PutBigEndian(&header[4], static_cast<std::uint32_t>(pixels.height));
    header[8] = 8;
    header[9] = pixels.source == PngSource::Bgr ? 2 : 6;
    AppendChunk(file, "IHDR", header.data(), header.size());
    for (const Band& band : bands) {
        file.insert(file.end(), band.chunk.begin(), band.chunk.end());
        std::array<std::uint8_t, 4> crc{};
        PutBigEndian(crc.data(), band.crc);
        file.insert(file.end(), crc.begin(), crc.end());
    }
    AppendChunk(file, "IEND", nullptr, 0);
    assert(file.size() == size);
    return file;
}

// Every platform writes PNG files with the writer above, so that a picture
// gives the same file on Linux and Windows.
std::vector<std::uint8_t> EncodePng(const DibBitmap& picture) {
    if (picture.bitCount() != 24) throw PictureError("only 24-bit pictures are written as PNG");
    if (picture.empty()) return WritePng({nullptr, 0, picture.width(), picture.height(), PngSource::Bgr});
    // A DIB's rows lie bottom-up: the top row is the last in memory.
    return WritePng({picture.row(0), -static_cast<std::ptrdiff_t>(picture.stride()), picture.width(), picture.height(),
                     PngSource::Bgr});
}

std::vector<std::uint8_t> EncodePngWithAlpha(const BgraPicture& picture) {
    return WritePng({picture.bgra.data(), static_cast<std::ptrdiff_t>(picture.width) * 4, picture.width, picture.height,
                     PngSource::Bgra});
}

}  // namespace quorvane
