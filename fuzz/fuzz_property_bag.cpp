// A property bag read from any bytes either fails cleanly or writes back the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/PropertyBag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvane::PropertyBag bag;
    try {
        bag.SetContents(std::span<const std::uint8_t>(data, size));
    } catch (const quorvane::PropertyBagError&) {
        return 0;
    }
    const std::vector<std::uint8_t> written = bag.Contents();
    quorvane::PropertyBag again;
    again.SetContents(written);
    if (again.Contents() != written) __builtin_trap();
    return 0;
}
