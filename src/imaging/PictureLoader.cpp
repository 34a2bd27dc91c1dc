#include "imaging/PictureLoader.h"

#include "imaging/BmpFormat.h"
#include "imaging/JpegCheck.h"
#include "imaging/JpegFrame.h"
#include "imaging/Orientation.h"
#include "imaging/TgaFormat.h"
#include "platform/FileSystem.h"

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace quorvane {

namespace {

bool IsJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// The damage check on a thread of its own, or on the calling thread when the
// system has no thread to spare.
class DamageCheck {
public:
    explicit DamageCheck(std::span<const std::uint8_t> jpeg) : jpeg_(jpeg) {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            Run();
        }
    }
    DamageCheck(const DamageCheck&) = delete;
    DamageCheck& operator=(const DamageCheck&) = delete;
    ~DamageCheck() { Wait(); }

    // Empty when the data is sound.
    const std::string& Damage() {
        Wait();
        return damage_;
    }

private:
    void Run() {
        try {
            damage_ = FindJpegDamage(jpeg_);
        } catch (const std::bad_alloc&) {
            damage_ = "not enough memory to check it";
        }
    }
    void Wait() {
        if (thread_.joinable()) thread_.join();
    }

    std::span<const std::uint8_t> jpeg_;
    std::string damage_;
    std::thread thread_;
};

}  // namespace

DibBitmap DecodePicture(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw PictureError("empty file");
    if (LooksLikeBmp(bytes)) return ReadBmp(bytes);
    // TGA has no signature, but its header's first bytes never begin any
    // format that has one.
    if (LooksLikeTga(bytes)) return CompositedOntoBlack(DecodeTga(bytes));
    if (!IsJpeg(bytes)) return DecodeWithPlatform(bytes);
    // The size in the frame header is checked before any decoder sees the
    // file: some take the memory for the whole picture as they open it.
    try {
        const JpegFrame frame = ReadJpegFrame(bytes);
        if (frame.X > 0 && frame.Y > 0) CheckPictureSize(frame.X, frame.Y);
    } catch (const std::invalid_argument&) {
        // No frame header to be read: the decoders say what is wrong.
    }
    // Decoders disagree on damaged JPEG data; one check decides for all. It
    // runs beside the decoder, and its verdict comes first: what a decoder
    // made of damaged data, or how it failed on it, is never used.
    DamageCheck check(bytes);
    DibBitmap decoded;
    try {
        // On one core: the check takes the other, and a decode in two bands
        // beside it was measured slower (4K: 154 against 133 ms a run).
        decoded = DecodeWithPlatform(bytes);
    } catch (const std::exception&) {
        if (!check.Damage().empty()) throw PictureError("damaged or incomplete JPEG file (" + check.Damage() + ")");
        throw;
    }
    if (!check.Damage().empty()) throw PictureError("damaged or incomplete JPEG file (" + check.Damage() + ")");
    return Upright(std::move(decoded), ExifOrientation(bytes));
}

DibBitmap DecodePictureWeMade(std::span<const std::uint8_t> jpeg) {
    if (!IsJpeg(jpeg)) throw PictureError("not a JPEG file");
    // Below a megapixel the threads cost more than they save.
    constexpr std::int64_t kPixelsWorthBands = 1 << 20;
    if (std::optional<DibBitmap> banded = DecodeJpegInBands(jpeg, kPixelsWorthBands)) return std::move(*banded);
    return Upright(DecodeWithPlatform(jpeg), ExifOrientation(jpeg));
}

BgraPicture DecodePictureWithAlpha(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw PictureError("empty file");
    if (LooksLikeTga(bytes)) return DecodeTga(bytes);
    if (!LooksLikeBmp(bytes) && !IsJpeg(bytes))
        if (std::optional<BgraPicture> withAlpha = DecodeWithAlphaByPlatform(bytes)) return std::move(*withAlpha);
    // Opaque: every pixel as the picture loader gives it.
    return OpaquePicture(DecodePicture(bytes));
}

DibBitmap LoadPicture(const std::filesystem::path& file) { return DecodePicture(ReadWholeFile(file)); }

void SavePicture(const DibBitmap& picture, const std::filesystem::path& file) {
    WriteFileReplacing(file, WriteBmp24(picture));
}

}  // namespace quorvane
