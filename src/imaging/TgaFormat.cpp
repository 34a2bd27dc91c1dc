/*
 * Reads and writes TGA files. ReadTgaHeader copies the fixed 18-byte header into a TgaHeader, and
 * LooksLikeTga accepts only the type, depth and layout combinations that DecodeTga handles.
 * DecodeTga turns the pixels, raw or run-length packed, into BGRA through ToBgra or the colour
 * map. It then places each file row according to the descriptor's orientation bits.
 * WriteTextureTga produces one uncompressed 32-bit layout ending in the footer. All multi-byte
 * header fields are little-endian.
 */
#include "imaging/TgaFormat.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/PictureLimits.h"

namespace quorvane {
namespace {

// sizeof this array, 18, is the footer signature's length, with the terminator counted as part of
// it.
constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";  // with its terminating zero: 18 bytes

// Little-endian 16-bit value at byte `at`; the caller ensures both bytes exist.
std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void PutLe16(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

// One colour value of `bits` bits (15, 16, 24 or 32; 8 for grey) as BGRA.
// `withAlpha`: a 32-bit value's fourth byte, and a 16-bit value's top bit,
// are its alpha; otherwise the pixel is opaque.
void ToBgra(const std::uint8_t* value, int bits, bool grey, bool withAlpha, std::uint8_t* out) {
    // Grey pixels copy their one value into all three channels; a 16-bit grey pixel's second byte
    // is its alpha.
    if (grey) {
        out[0] = out[1] = out[2] = value[0];
        out[3] = bits == 16 && withAlpha ? value[1] : 255;
        return;
    }
    switch (bits) {
    case 15:
    case 16: {
        // 15- and 16-bit values are 5-5-5, with blue in the low bits. widen repeats the top bits
        // into the low ones, so 0 maps to 0, 31 to 255 and 16 to 132.
        const int packed = value[0] | value[1] << 8;
        auto widen = [](int five) { return static_cast<std::uint8_t>(five << 3 | five >> 2); };
        out[0] = widen(packed & 0x1F), out[1] = widen(packed >> 5 & 0x1F), out[2] = widen(packed >> 10 & 0x1F);
        // With alpha, a clear top bit makes the pixel fully transparent and a set one fully
        // opaque; 15-bit values are always opaque.
        out[3] = bits == 16 && withAlpha && !(packed & 0x8000) ? 0 : 255;
        return;
    }
    case 24: out[0] = value[0], out[1] = value[1], out[2] = value[2], out[3] = 255; return;
    // 32-bit values: the fourth byte is used only when withAlpha.
    default: out[0] = value[0], out[1] = value[1], out[2] = value[2], out[3] = withAlpha ? value[3] : 255; return;
    }
}

}  // namespace

std::size_t TgaHeader::PixelOffset() const {
    // Entry sizes round up to whole bytes, so 15-bit entries take 2. The map's bytes are counted
    // only when colourMapType is 1.
    const std::size_t mapEntryBytes = (colourMapEntryBits + 7) / 8;
    return kTgaHeaderLength + idLength + (colourMapType == 1 ? colourMapLength * mapEntryBytes : 0);
}

TgaHeader ReadTgaHeader(std::span<const std::uint8_t> file) {
    if (file.size() < kTgaHeaderLength) throw PictureError("too short for a TGA header");
    TgaHeader header;
    header.idLength = file[0];
    header.colourMapType = file[1];
    header.imageType = file[2];
    header.colourMapFirst = Le16(file, 3);
    header.colourMapLength = Le16(file, 5);
    header.colourMapEntryBits = file[7];
    // Bytes 8 to 11, the image origin, are not read.
    header.width = Le16(file, 12);
    header.height = Le16(file, 14);
    header.pixelBits = file[16];
    header.descriptor = file[17];
    return header;
}

bool LooksLikeTga(std::span<const std::uint8_t> file) {
    if (file.size() < kTgaHeaderLength) return false;
    const TgaHeader h = ReadTgaHeader(file);
    // Clearing bit 3 folds the run-length types 9 to 11 onto 1 to 3. Together with imageType ≤ 11,
    // this leaves only colour-mapped, true-colour and grey images. Descriptor bits 6 and 7 must be
    // zero.
    const int type = h.imageType & ~8;
    if (h.colourMapType > 1 || h.imageType > 11 || type < 1 || type > 3 || (h.descriptor & 0xC0) != 0) return false;
    if (h.width == 0 || h.height == 0) return false;
    // Colour-mapped images need a map and 8-bit indices; grey takes 8 or 16 bits, and true colour
    // 15, 16, 24 or 32.
    if (type == 1) return h.colourMapType == 1 && h.pixelBits == 8;
    if (type == 3) return h.pixelBits == 8 || h.pixelBits == 16;
    return h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32;
}

bool HasTgaFooter(std::span<const std::uint8_t> file) {
    // Requires room for a header as well as the 26-byte footer. It then compares the last 18 bytes
    // with the signature, terminator included.
    return file.size() >= kTgaHeaderLength + kTgaFooterLength &&
           std::memcmp(file.data() + file.size() - sizeof kFooterSignature, kFooterSignature, sizeof kFooterSignature) ==
               0;
}

BgraPicture DecodeTga(std::span<const std::uint8_t> file, bool alphaOfFourthByte) {
    if (!LooksLikeTga(file)) throw PictureError("not a TGA file this program reads");
    const TgaHeader h = ReadTgaHeader(file);
    CheckPictureSize(h.width, h.height);
    const int type = h.imageType & ~8;
    const bool mapped = type == 1, grey = type == 3;
    // Alpha is on when the header declares alpha bits, or when the caller's override applies to
    // 32-bit pixels.
    const bool withAlpha = h.AlphaBits() > 0 || (alphaOfFourthByte && h.pixelBits == 32);
    const std::size_t pixelBytes = (h.pixelBits + 7) / 8;
    std::size_t at = h.PixelOffset();
    // PixelOffset includes the ID field and the whole colour map. Passing this check therefore
    // also keeps the map reads below inside the file, and keeps file.size() - at from wrapping.
    if (at > file.size()) throw PictureError("the TGA file ends inside its header fields");

    // The colour map, as BGRA.
    std::vector<std::uint8_t> map;
    if (mapped) {
        // Only 15, 16, 24 or 32-bit map entries are accepted; any other width throws.
        if (h.colourMapEntryBits != 15 && h.colourMapEntryBits != 16 && h.colourMapEntryBits != 24 &&
            h.colourMapEntryBits != 32)
            throw PictureError("the TGA colour map has " + std::to_string(h.colourMapEntryBits) + "-bit entries");
        const std::size_t entryBytes = (h.colourMapEntryBits + 7) / 8;
        const std::uint8_t* entry = file.data() + kTgaHeaderLength + h.idLength;
        map.resize(std::size_t(h.colourMapLength) * 4);
        for (std::size_t i = 0; i < h.colourMapLength; ++i, entry += entryBytes)
            ToBgra(entry, h.colourMapEntryBits, false, h.AlphaBits() > 0 || h.colourMapEntryBits == 32, &map[i * 4]);
    }
    auto pixel = [&](const std::uint8_t* value, std::uint8_t* out) {
        if (!mapped) return ToBgra(value, h.pixelBits, grey, withAlpha, out);
        // Indices are relative to colourMapFirst. With a first entry of 16 and 240 entries, byte
        // 10 gives -6 and throws, while byte 255 gives entry 239.
        const int index = value[0] - h.colourMapFirst;
        if (index < 0 || index >= h.colourMapLength) throw PictureError("a TGA pixel names a colour its map lacks");
        std::memcpy(out, &map[std::size_t(index) * 4], 4);
    };

    // The pixels in file order, then placed by the orientation.
    const std::size_t count = std::size_t(h.width) * h.height;
    std::vector<std::uint8_t> inFileOrder(count * 4);
    if (!h.RunLengthEncoded()) {
        // For raw data, every pixel's bytes must be present before any is read.
        if (file.size() - at < count * pixelBytes) throw PictureError("the TGA file is cut short");
        for (std::size_t i = 0; i < count; ++i, at += pixelBytes) pixel(file.data() + at, &inFileOrder[i * 4]);
    } else {
        for (std::size_t done = 0; done < count;) {
            if (at >= file.size()) throw PictureError("the TGA file is cut short");
            // Each packet header holds a count minus one in its low 7 bits, so 1 to 128 pixels.
            // With the top bit set, one value follows and is repeated; otherwise that many values
            // follow. For example, 0x83 is a run of four copies of one value.
            const std::uint8_t packet = file[at++];
            // The count is clamped to the pixels still missing, so a packet running past the last
            // pixel writes nothing beyond the picture.
            const std::size_t length = std::min<std::size_t>((packet & 0x7F) + 1, count - done);
            const bool run = (packet & 0x80) != 0;
            const std::size_t needed = (run ? 1 : length) * pixelBytes;
            // A run needs only one value's bytes; a raw packet needs one value per pixel.
            if (file.size() - at < needed) throw PictureError("the TGA file is cut short");
            for (std::size_t k = 0; k < length; ++k) pixel(file.data() + at + (run ? 0 : k * pixelBytes), &inFileOrder[(done + k) * 4]);
            at += needed;
            done += length;
        }
    }
    BgraPicture picture{h.width, h.height, std::vector<std::uint8_t>(count * 4)};
    for (int fileRow = 0; fileRow < h.height; ++fileRow) {
        // Without descriptor bit 5 the file starts at the bottom row, so file row 0 lands at y =
        // height - 1.
        const int y = h.TopDown() ? fileRow : h.height - 1 - fileRow;
        const std::uint8_t* from = &inFileOrder[std::size_t(fileRow) * h.width * 4];
        std::uint8_t* to = picture.row(y);
        if (!h.RightToLeft()) {
            std::memcpy(to, from, std::size_t(h.width) * 4);
        } else {
            // With bit 4 set, file rows run right to left, so each row is reversed pixel by pixel.
            for (int x = 0; x < h.width; ++x) std::memcpy(to + 4 * x, from + 4 * (h.width - 1 - x), 4);
        }
    }
    return picture;
}

std::vector<std::uint8_t> WriteTextureTga(const BgraPicture& picture) {
    // Width and height must fit the header's 16-bit fields.
    if (picture.width < 1 || picture.height < 1 || picture.width > 0xFFFF || picture.height > 0xFFFF)
        throw PictureError("a TGA picture is 1 to 65535 pixels a side, not " + std::to_string(picture.width) + "x" +
                           std::to_string(picture.height));
    const std::size_t rowBytes = std::size_t(picture.width) * 4;
    // Zero-filled, so the ID length, colour map fields and origin need no further writes.
    std::vector<std::uint8_t> file(kTgaHeaderLength + rowBytes * picture.height + kTgaFooterLength, 0);
    file[2] = 2;  // uncompressed true colour
    PutLe16(file, 12, picture.width);
    PutLe16(file, 14, picture.height);
    file[16] = 32;  // Kept: the client takes 32-bit pixels and nothing else
    // The origin bit 0x20 stays clear, which matches the bottom-up rows written below.
    file[17] = 8;   // 8 alpha bits; origin bottom left
    std::uint8_t* out = file.data() + kTgaHeaderLength;
    // Kept: rows bottom-up, the order the client reads whatever the origin bit says.
    for (int y = picture.height - 1; y >= 0; --y, out += rowBytes) std::memcpy(out, picture.row(y), rowBytes);
    // No extension or developer area: both offsets stay zero.
    std::memcpy(file.data() + file.size() - sizeof kFooterSignature, kFooterSignature, sizeof kFooterSignature);
    return file;
}

}  // namespace quorvane
