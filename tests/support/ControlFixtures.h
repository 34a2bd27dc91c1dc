// Small fixtures for the controls' tests: pictures made on the spot, and
// colours printed in hex so that a failure says which colour it saw.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "controls/PictureObject.h"
#include "imaging/BmpFormat.h"
#include "imaging/Dib.h"
#include "platform/PropertyBag.h"

namespace quorvane::testing {

inline std::string Hex(COLORREF colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06lX", static_cast<unsigned long>(colour));
    return text;
}

// A colour `t` of the way from `from` to `to`, each channel within one unit
// of rounding.
inline ::testing::AssertionResult Between(COLORREF actual, COLORREF from, COLORREF to, double t) {
    auto close = [&](int a, int f, int e) { return std::abs(a - (f + (e - f) * t)) <= 1.0; };
    if (close(GetRValue(actual), GetRValue(from), GetRValue(to)) &&
        close(GetGValue(actual), GetGValue(from), GetGValue(to)) && close(GetBValue(actual), GetBValue(from), GetBValue(to)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Hex(actual) << " is not " << t << " of the way from " << Hex(from)
                                         << " to " << Hex(to);
}

inline void ExpectBetween(COLORREF actual, COLORREF from, COLORREF to, double t, const char* where) {
    EXPECT_TRUE(Between(actual, from, to, t)) << where;
}

// A control loaded (by `load`) from a stored form that holds enumerated
// values out of range, as another version's may: it writes each back as it
// came. Returns the control for the caller's own checks.
template <class Load>
auto ExpectStoredValuesKept(std::initializer_list<std::pair<const char*, std::int32_t>> values, Load load) {
    PropertyBag stored;
    for (const auto& [key, value] : values) stored.WriteInteger(key, value);
    auto control = load(stored);
    PropertyBag again;
    control->WriteProperties(again);
    for (const auto& [key, value] : values) EXPECT_EQ(again.ReadInteger(key, value + 1), value) << key;
    return control;
}

// A picture object of one colour, from a BMP file's bytes.
inline std::shared_ptr<const PictureObject> SolidPicture(int width, int height, COLORREF colour) {
    DibBitmap picture(width, height, 24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.row(y);
        for (int x = 0; x < width; ++x)
            row[3 * x] = GetBValue(colour), row[3 * x + 1] = GetGValue(colour), row[3 * x + 2] = GetRValue(colour);
    }
    const auto bytes = WriteBmp24(picture);
    return PictureObject::FromFile(bytes);
}

}  // namespace quorvane::testing
