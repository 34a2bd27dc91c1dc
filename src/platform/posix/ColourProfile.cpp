#include "platform/posix/ColourProfile.h"

#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/MatrixShaperProfile.h"

namespace quorvane {
namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// Whether the transform leaves a grid of colours through the whole cube as
// they are: an sRGB profile (or one close enough to it) must not move a
// single value.
bool IsIdentity(cmsHTRANSFORM transform) {
    const std::vector<std::uint8_t> grid = ColourCubeGrid(false);
    std::vector<std::uint8_t> out(grid.size());
    cmsDoTransform(transform, grid.data(), out.data(), static_cast<cmsUInt32Number>(grid.size() / 3));
    return grid == out;
}

}  // namespace

void ConvertToSrgb(DibBitmap& picture, std::span<const std::uint8_t> profile) {
    if (profile.empty() || picture.bitCount() != 24) return;
    cmsSetLogErrorHandler(nullptr);  // a damaged profile is not worth a message on stderr
    const Profile source(cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    if (!source || cmsGetColorSpace(source.get()) != cmsSigRgbData) return;
    const Profile srgb(cmsCreate_sRGBProfile());
    const Transform transform(
        cmsCreateTransform(source.get(), TYPE_BGR_8, srgb.get(), TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
    if (!transform || IsIdentity(transform.get())) return;
    std::vector<std::uint8_t> row(std::size_t(picture.width()) * 3);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        std::uint8_t* pixels = picture.row(y);
        std::memcpy(row.data(), pixels, row.size());
        cmsDoTransform(transform.get(), row.data(), pixels, static_cast<cmsUInt32Number>(picture.width()));
    }
}

std::vector<std::uint8_t> PngColourProfile(std::span<const std::uint8_t> png) {
    // Chunks: length, type, data, CRC; the profile comes before the pixels.
    std::size_t p = 8;
    while (p + 12 <= png.size()) {
        const std::size_t length = std::size_t(png[p]) << 24 | std::size_t(png[p + 1]) << 16 |
                                   std::size_t(png[p + 2]) << 8 | png[p + 3];
        if (length > png.size() - p - 12) return {};
        const std::uint8_t* type = png.data() + p + 4;
        const std::span<const std::uint8_t> data = png.subspan(p + 8, length);
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return {};
        if (std::memcmp(type, "iCCP", 4) == 0) {
            // A name of up to 79 characters and its NUL, the method (0: zlib), the profile.
            const auto nul = std::find(data.begin(), data.end(), 0);
            if (nul == data.end() || nul + 2 > data.end() || *(nul + 1) != 0) return {};
            const std::span<const std::uint8_t> packed(nul + 2, data.end());
            std::vector<std::uint8_t> profile(1 << 16);
            z_stream stream{};
            if (inflateInit(&stream) != Z_OK) return {};
            stream.next_in = const_cast<Bytef*>(packed.data());
            stream.avail_in = static_cast<uInt>(packed.size());
            int status = Z_OK;
            while (status == Z_OK) {
                if (stream.total_out == profile.size()) {
                    if (profile.size() >= (16u << 20)) break;  // no real profile is this large
                    profile.resize(profile.size() * 2);
                }
                stream.next_out = profile.data() + stream.total_out;
                stream.avail_out = static_cast<uInt>(profile.size() - stream.total_out);
                status = inflate(&stream, Z_NO_FLUSH);
            }
            const bool whole = status == Z_STREAM_END;
            profile.resize(stream.total_out);
            inflateEnd(&stream);
            return whole ? profile : std::vector<std::uint8_t>{};
        }
        p += length + 12;
    }
    return {};
}

}  // namespace quorvane
