// The JPEG scan check and the readers of a JPEG's EXIF orientation and ICC
// profile take any bytes: an answer, never a crash or a read out of bounds.
#include <cstddef>
#include <cstdint>

#include "imaging/JpegCheck.h"
#include "imaging/MatrixShaperProfile.h"
#include "imaging/Orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    quorvane::FindJpegDamage(bytes);
    quorvane::ExifOrientation(bytes);
    const std::vector<std::uint8_t> icc = quorvane::JpegIccProfile(bytes);
    // The bytes themselves as a profile too, so the profile reader sees inputs of its own.
    for (std::span<const std::uint8_t> profile : {std::span<const std::uint8_t>(icc), bytes})
        if (auto shaper = quorvane::MatrixShaperProfile::Read(profile)) shaper->IsSrgb();
    return 0;
}
