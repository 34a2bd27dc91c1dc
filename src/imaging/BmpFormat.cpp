/*
 * Decodes BMP files of several header kinds, depths and encodings into top-down 24-bit bitmaps,
 * and writes 24-bit bottom-up BMP files. ReadBmpHeader reads raw fields at fixed offsets through a
 * Reader given Truncated as its error. ReadBmp then checks the depth and compression and builds
 * either channel masks or a palette. From there it either hands run-length data to ReadRle or
 * walks the stored rows, flipping bottom-up files and blending any alpha onto black. The writer
 * and Bmp24Header share the same padded-stride arithmetic and header offsets.
 */
#include "imaging/BmpFormat.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "imaging/PictureLimits.h"
#include "platform/ByteReader.h"

namespace quorvane {
namespace {

// biCompression codes; code 6 carries an alpha mask in addition to the three colour masks.
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Where the fields sit in the file: the 14-byte file header, then the
// information header (BITMAPINFOHEADER and its larger successors, or the
// 12-byte OS/2 core header), then the colour masks or the palette.
namespace FileHeader {
constexpr std::size_t kFileSize = 2;      // bfSize
constexpr std::size_t kPixelOffset = 10;  // bfOffBits
// The information header starts right after these 14 bytes, so every InfoHeader and CoreHeader
// offset adds this size.
constexpr std::size_t kSize = 14;
}  // namespace FileHeader
namespace InfoHeader {
constexpr std::size_t kHeaderSize = FileHeader::kSize + 0;  // biSize
constexpr std::size_t kWidth = FileHeader::kSize + 4;       // biWidth
constexpr std::size_t kHeight = FileHeader::kSize + 8;      // biHeight, negative for top-down
constexpr std::size_t kPlanes = FileHeader::kSize + 12;     // biPlanes
constexpr std::size_t kBitCount = FileHeader::kSize + 14;   // biBitCount
constexpr std::size_t kCompression = FileHeader::kSize + 16;
constexpr std::size_t kImageSize = FileHeader::kSize + 20;    // biSizeImage
constexpr std::size_t kXPixelsPerMetre = FileHeader::kSize + 24, kYPixelsPerMetre = FileHeader::kSize + 28;
constexpr std::size_t kColoursUsed = FileHeader::kSize + 32;  // biClrUsed
// The size of BITMAPINFOHEADER: a biSize of at least this holds every field above.
constexpr std::size_t kSize = 40;
// The colour masks, right after a 40-byte header or inside a larger one.
constexpr std::size_t kRedMask = FileHeader::kSize + 40, kGreenMask = kRedMask + 4, kBlueMask = kRedMask + 8,
                      kAlphaMask = kRedMask + 12;
}  // namespace InfoHeader
namespace CoreHeader {  // OS/2
constexpr std::size_t kSize = 12;
// The core header keeps width, height and planes as 16-bit fields, so the offsets step by 2 bytes.
constexpr std::size_t kWidth = FileHeader::kSize + 4, kHeight = FileHeader::kSize + 6,
                      kBitCount = FileHeader::kSize + 10;
}  // namespace CoreHeader

// Passed to every Reader below as the error it reports.
PictureError Truncated() { return PictureError("truncated BMP file"); }
using Reader = ByteReader<decltype(&Truncated)>;

// One channel described by a bit mask, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    // shift is the position of the mask's lowest set bit; bits is the width of the mask.
    int shift = 0, bits = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
        // The mask must be one contiguous run of at most 16 bits. countr_one of the shifted mask
        // equals the popcount only for a contiguous run: 0x0F0 gives shift 4 and bits 4, but 0x0F1
        // has popcount 5 and countr_one 1, so it is refused. The cap also keeps 1u << bits
        // defined.
        if (bits > 16 || std::countr_one(m >> shift) != bits) throw PictureError("unsupported BMP colour masks");
    }
    std::uint32_t Value(std::uint32_t pixel) const {
        // A zero mask means the channel is absent, and it reads as 0.
        if (mask == 0) return 0;
        const std::uint32_t v = (pixel & mask) >> shift;
        const std::uint32_t max = (1u << bits) - 1;
        // Rescales to 0..255 with rounding. For a 5-bit channel, 31 gives (7905 + 15) / 31 = 255,
        // and 16 gives (4080 + 15) / 31 = 132.
        return (v * 255 + max / 2) / max;
    }
};

// Run-length encoded 8- and 4-bit pixels (bottom-up, as the format
// requires), into 24-bit pixels top-down. Pixels the runs skip over (with an
// end of line, a delta or an early end) are black, as transparent pixels come
// out; runs that reach outside the picture are cut off there.
DibBitmap ReadRle(const Reader& in, std::size_t size, std::uint32_t pixelOffset, std::int64_t width, std::int64_t height,
                  bool fourBits, const std::array<RgbQuad, 256>& palette) {
    DibBitmap picture(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24);  // black
    std::int64_t x = 0, y = 0;  // y counts rows from the bottom
    const auto put = [&](int index) {
        // A pixel past the right edge or above the top is counted in x but not drawn, which cuts
        // off runs there.
        if (x < width && y < height) {
            const RgbQuad& q = palette[static_cast<std::size_t>(index)];
            // Since y counts from the bottom, file row y lands on picture row height − 1 − y.
            picture.SetPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(height - 1 - y), {q.red, q.green, q.blue});
        }
        ++x;
    };
    std::size_t p = pixelOffset;
    for (;;) {
        // Each record is two bytes: a count with an index value, or a zero followed by an escape
        // code.
        const std::uint8_t count = in.U8(p), value = in.U8(p + 1);
        p += 2;
        if (count > 0) {  // a run of one index, or of two alternating ones
            // In 4-bit mode, the value holds two indices (high nibble first) that alternate: count
            // 5 with 0x12 draws 1, 2, 1, 2, 1. The loop also stops at the right edge.
            for (int i = 0; i < count && x < width; ++i) put(fourBits ? (i % 2 ? value & 15 : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0: x = 0, ++y; break;        // end of line
        case 1: return picture;           // end of picture
        case 2:                           // skip right and up
            // A delta moves right by its first byte and up by its second; the pixels it passes
            // over stay black.
            x += in.U8(p), y += in.U8(p + 1);
            p += 2;
            break;
        default: {  // `value` indices as they are, padded to a 16-bit boundary
            // In 4-bit mode two indices share a byte, so 5 indices take (5 + 1) / 2 = 3 bytes.
            const std::size_t bytes = fourBits ? (value + 1u) / 2 : value;
            const auto indices = in.Bytes(p, bytes);
            for (int i = 0; i < value; ++i) {
                const std::uint8_t byte = indices[static_cast<std::size_t>(fourBits ? i / 2 : i)];
                put(fourBits ? (i % 2 ? byte & 15 : byte >> 4) : byte);
            }
            // Literal data is padded to an even byte count: 3 bytes move p on by 4.
            p += bytes + (bytes & 1);
        }
        }
        if (y >= height) return picture;  // ran off the top: nothing more can show
        // Data that never sends an end-of-picture code is reported as truncated before the next
        // record would be read past the end.
        if (p >= size) throw PictureError("truncated BMP file (its run-length data has no end)");
    }
}

}  // namespace

// Only the two signature bytes are checked; the rest of the file may still be malformed.
bool LooksLikeBmp(std::span<const std::uint8_t> file) { return file.size() >= 2 && file[0] == 'B' && file[1] == 'M'; }

BmpHeader ReadBmpHeader(std::span<const std::uint8_t> file) {
    const Reader in(file, Truncated);
    // The check comes before any field is read, so a file shorter than two bytes, or one with
    // another signature, is reported as not a BMP.
    if (!LooksLikeBmp(file)) throw PictureError("not a BMP file");
    BmpHeader header;
    header.pixelOffset = in.Le32(FileHeader::kPixelOffset);
    header.headerSize = in.Le32(InfoHeader::kHeaderSize);
    // A core header has no compression or palette-size fields, so both stay 0, which reads as
    // BI_RGB with a full palette.
    if (header.CoreHeader()) {
        header.width = in.Le16(CoreHeader::kWidth);
        // The core header's height is read as signed as well, so a negative value still marks rows
        // stored top-down.
        header.height = static_cast<std::int16_t>(in.Le16(CoreHeader::kHeight));
        header.bitCount = static_cast<int>(in.Le16(CoreHeader::kBitCount));
    } else if (header.headerSize >= InfoHeader::kSize) {
        // Reading the height as signed 32 bits keeps the sign that marks a top-down file.
        header.width = static_cast<std::int32_t>(in.Le32(InfoHeader::kWidth));
        header.height = static_cast<std::int32_t>(in.Le32(InfoHeader::kHeight));
        header.bitCount = static_cast<int>(in.Le16(InfoHeader::kBitCount));
        header.compression = in.Le32(InfoHeader::kCompression);
        header.coloursUsed = in.Le32(InfoHeader::kColoursUsed);
    }
    return header;
}

DibBitmap ReadBmp(std::span<const std::uint8_t> file) {
    const Reader in(file, Truncated);
    const BmpHeader header = ReadBmpHeader(file);
    if (!header.KnownHeader()) throw PictureError("unknown BMP header size " + std::to_string(header.headerSize));
    const std::uint32_t pixelOffset = header.pixelOffset, headerSize = header.headerSize;
    std::int64_t width = header.width, height = header.height;
    const int bitCount = header.bitCount;
    const std::uint32_t compression = header.compression, coloursUsed = header.coloursUsed;
    // Core-header palette entries are 3 bytes; the others are 4, with a fourth byte that is not
    // read.
    const std::size_t paletteEntrySize = header.CoreHeader() ? 3 : 4;
    const bool topDown = height < 0;
    // Height becomes positive from here on, and topDown keeps the order in which the rows are
    // stored.
    if (topDown) height = -height;
    // The size is checked here, before the stride and the allocation below are worked out from it.
    CheckPictureSize(width, height);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        throw PictureError("unsupported BMP depth of " + std::to_string(bitCount) + " bits");
    // Run-length data is accepted only at the depth its code names: RLE8 at 8 bits, RLE4 at 4.
    const bool rle = (compression == kBiRle8 && bitCount == 8) || (compression == kBiRle4 && bitCount == 4);
    if (rle && topDown) throw PictureError("a top-down BMP cannot be run-length encoded");
    // Besides BI_RGB and run-length data, only bitfield masks at 16 or 32 bits get through; every
    // other combination is refused.
    if (compression != kBiRgb && !rle &&
        !((compression == kBiBitfields || compression == kBiAlphaBitfields) && (bitCount == 16 || bitCount == 32)))
        throw PictureError("compressed BMP files (JPEG or PNG inside) are not supported");

    // Colour masks for 16 and 32 bits.
    Channel red, green, blue, alpha;
    // The defaults for BI_RGB are 5-5-5 at 16 bits and 8-8-8 at 32 bits.
    if (bitCount == 16) red = Channel(0x7C00), green = Channel(0x03E0), blue = Channel(0x001F);
    if (bitCount == 32) red = Channel(0xFF0000), green = Channel(0x00FF00), blue = Channel(0x0000FF);
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
        // Masks follow a 40-byte header, or sit inside a larger one.
        red = Channel(in.Le32(InfoHeader::kRedMask)), green = Channel(in.Le32(InfoHeader::kGreenMask)),
        blue = Channel(in.Le32(InfoHeader::kBlueMask));
        // The alpha mask is read when the compression names it, or when the header is large enough
        // to hold it: 56 bytes reach through all four masks at offsets 40 to 55.
        if (compression == kBiAlphaBitfields || headerSize >= 56) alpha = Channel(in.Le32(InfoHeader::kAlphaMask));
    }  // a 32-bit BI_RGB pixel's fourth byte is unused, whatever the header says

    std::array<RgbQuad, 256> palette{};
    if (bitCount <= 8) {
        // The entry count is biClrUsed when it lies between 1 and 2^bits, and 2^bits otherwise; at
        // 8 bits, biClrUsed 0 or 300 both give 256.
        const std::size_t entries = coloursUsed == 0 || coloursUsed > (1u << bitCount) ? (1u << bitCount) : coloursUsed;
        // The palette follows the information header, whatever size biSize gives it.
        const std::size_t at = FileHeader::kSize + headerSize;
        // Entries that the file cuts short stay zero, which is black, instead of failing the read.
        const std::size_t available = at < file.size() ? (file.size() - at) / paletteEntrySize : 0;
        for (std::size_t i = 0; i < std::min(entries, available); ++i) {
            const auto p = in.Bytes(at + i * paletteEntrySize, 3);
            palette[i] = RgbQuad{p[0], p[1], p[2], 0};
        }
    }

    if (rle) return ReadRle(in, file.size(), pixelOffset, width, height, bitCount == 4, palette);

    // Rows are padded to 4 bytes, and rowBytes is the part that holds pixels. For width 5 at 4
    // bits, stride is (20 + 31) / 32 · 4 = 4 and rowBytes is (20 + 7) / 8 = 3.
    const std::int64_t stride = (width * bitCount + 31) / 32 * 4, rowBytes = (width * bitCount + 7) / 8;
    // The last row needs only rowBytes, not a full stride, so a file without its final padding
    // still reads.
    in.Need(pixelOffset, static_cast<std::size_t>(stride * (height - 1) + rowBytes));  // before the picture is allocated

    DibBitmap picture(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24, DibBitmap::Uninitialised);
    for (std::int64_t y = 0; y < height; ++y) {
        // A bottom-up file stores the picture's top row last.
        const std::int64_t fileRow = topDown ? y : height - 1 - y;
        const std::uint8_t* row =
            in.Bytes(pixelOffset + static_cast<std::size_t>(fileRow * stride), static_cast<std::size_t>(rowBytes)).data();
        std::uint8_t* out = picture.row(static_cast<std::int32_t>(y));
        if (bitCount == 24) {
            // 24-bit rows already have the bitmap's blue-green-red layout, so each is copied
            // whole.
            std::memcpy(out, row, static_cast<std::size_t>(3 * width));
            continue;
        }
        for (std::int64_t x = 0; x < width; ++x, out += 3) {
            Rgb colour;
            if (bitCount <= 8) {
                const int perByte = 8 / bitCount;
                // Pixels are packed from the high bits: at 4 bits, x = 0 takes shift 4 and x = 1
                // takes shift 0; at 1 bit, x = 0 takes shift 7.
                const int shift = 8 - bitCount * static_cast<int>(x % perByte + 1);
                // An index past the file's palette entries reads a zeroed entry, which gives
                // black.
                const RgbQuad& q = palette[(row[x / perByte] >> shift) & ((1 << bitCount) - 1)];
                colour = {q.red, q.green, q.blue};
            } else {
                // Builds the little-endian 16- or 32-bit pixel from its bytes.
                const std::uint32_t pixel = bitCount == 16 ? std::uint32_t(row[2 * x] | row[2 * x + 1] << 8)
                                                           : std::uint32_t(row[4 * x]) | std::uint32_t(row[4 * x + 1]) << 8 |
                                                                 std::uint32_t(row[4 * x + 2]) << 16 |
                                                                 std::uint32_t(row[4 * x + 3]) << 24;
                // With no alpha mask, over() leaves each channel as it is: (v·255 + 127) / 255 =
                // v.
                const std::uint32_t a = alpha.mask ? alpha.Value(pixel) : 255;
                // Onto black: each channel scaled by its opacity.
                auto over = [a](std::uint32_t v) { return static_cast<std::uint8_t>((v * a + 127) / 255); };
                colour = {over(red.Value(pixel)), over(green.Value(pixel)), over(blue.Value(pixel))};
            }
            out[0] = colour.blue, out[1] = colour.green, out[2] = colour.red;
        }
    }
    return picture;
}

std::array<std::uint8_t, 54> Bmp24Header(std::int32_t width, std::int32_t height) {
    // Rows are padded to 4 bytes, as in the reader: width 1 gives (3 + 3) / 4 · 4 = 4, so each row
    // has one padding byte.
    const std::uint32_t stride = (3 * std::uint32_t(width) + 3) / 4 * 4;
    const std::uint32_t imageSize = stride * std::uint32_t(height);
    // The header starts zeroed, so compression (BI_RGB), the palette counts and every field not
    // set below stay 0.
    std::array<std::uint8_t, 54> header{};
    auto put16 = [&](std::size_t at, std::uint32_t v) { header[at] = std::uint8_t(v), header[at + 1] = std::uint8_t(v >> 8); };
    auto put32 = [&](std::size_t at, std::uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    header[0] = 'B', header[1] = 'M';
    // bfSize covers the 54 header bytes plus the padded pixel rows.
    put32(FileHeader::kFileSize, 54 + imageSize);
    put32(FileHeader::kPixelOffset, 54);
    put32(InfoHeader::kHeaderSize, InfoHeader::kSize);
    put32(InfoHeader::kWidth, std::uint32_t(width));
    // A positive height tells readers that the rows are stored bottom-up.
    put32(InfoHeader::kHeight, std::uint32_t(height));
    put16(InfoHeader::kPlanes, 1);
    put16(InfoHeader::kBitCount, 24);
    put32(InfoHeader::kImageSize, imageSize);
    put32(InfoHeader::kXPixelsPerMetre, 2835);  // 72 dots per inch
    put32(InfoHeader::kYPixelsPerMetre, 2835);
    return header;
}

BmpFile WriteBmp24(const DibBitmap& bitmap) {
    const std::uint32_t width = static_cast<std::uint32_t>(bitmap.width());
    const std::uint32_t height = static_cast<std::uint32_t>(bitmap.height());
    const std::uint32_t stride = (3 * width + 3) / 4 * 4;
    BmpFile file(54 + std::size_t(stride) * height);
    const auto header = Bmp24Header(bitmap.width(), bitmap.height());
    std::copy(header.begin(), header.end(), file.begin());
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* out = file.data() + 54 + std::size_t(height - 1 - y) * stride;  // bottom-up
        // Padding bytes are set explicitly, so every byte of the file is written.
        std::fill(out + 3 * std::size_t(width), out + stride, 0);                      // row padding
        // A 24-bit row is already in blue-green-red order and is copied whole; other depths go
        // through PixelAt one pixel at a time.
        if (bitmap.bitCount() == 24) {
            std::memcpy(out, bitmap.row(static_cast<std::int32_t>(y)), 3 * std::size_t(width));
            continue;
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            const Rgb p = bitmap.PixelAt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            out[3 * x] = p.blue, out[3 * x + 1] = p.green, out[3 * x + 2] = p.red;
        }
    }
    return file;
}

}  // namespace quorvane
