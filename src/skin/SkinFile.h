// The skin file (.tkw): an 11-byte header, a 1523-byte record of frame
// pieces, caption buttons, colours and fonts, and a property bag holding the
// skin picture under "SkinPicture". All integers little-endian and signed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/Dib.h"

namespace quorvane {

inline constexpr std::size_t kSkinHeaderSize = 11, kSkinRecordSize = 1523;
inline constexpr std::size_t kSkinPictureOffset = kSkinHeaderSize + kSkinRecordSize;  // 1534

// What the reader accepts. Each bound keeps the work a skin can ask for
// small: loading a skin at the limits and painting a 1000 x 700 window with
// it take milliseconds (bench/SkinBenchmark.cpp measures it).
// The skin picture is decoded and copied onto a drawing surface at load.
inline constexpr std::int32_t kMaximumSkinPictureSide = 768;
// Caption buttons are hit-tested by the region of their opaque pixels, made
// at load from up to one rectangle per two pixels.
inline constexpr std::int32_t kMaximumButtonSide = 64;
// Tiled pieces (the frames' and the menu bar's middle pieces, the client
// tile) become pattern brushes, which the system copies whenever one is used.
inline constexpr std::int32_t kMaximumTileSide = 512;
// The frame is drawn through the key colour every time the window is
// painted: its sides are at most this thick (the middle pieces' width on the
// left and right, their height along the caption and the bottom).
inline constexpr std::int32_t kMaximumFrameThickness = 64;
// A file larger than the largest picture at 32 bits a pixel, with room for
// its headers, is no skin; it is refused before it is read.
inline constexpr std::uint64_t kMaximumSkinFileSize = 2'500'000;
// Places and sizes on the window (caption box, icon box, button offsets,
// minimum size) stay within the 16-bit coordinates of mouse messages, so
// that any sum of two of them fits an int.
inline constexpr std::int32_t kMaximumSkinCoordinate = 32767;

struct SkinRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width == 0 && height == 0 && x == 0 && y == 0; }
    friend bool operator==(const SkinRect&, const SkinRect&) = default;
};

struct FrameGroup {
    SkinRect first, middle, last;  // the middle piece is tiled between the ends
};

struct FrameSet {
    FrameGroup left, top, right, bottom;
};

struct CaptionButtonSkin {
    std::array<SkinRect, 4> states;  // normal, hot, pressed, inactive
    std::int32_t offsetX = 0;        // from the window's right edge to the button's left edge
    std::int32_t offsetY = 0;        // from the window's top edge
};

// The fields of a LOGFONTA and a 33-byte face name, as stored.
struct SkinFont {
    std::array<std::uint8_t, 61> bytes{};
};

struct SkinHeader {
    std::array<char, 5> signature{};
    std::int16_t value1 = 0, value2 = 0, value3 = 0;
};

struct SkinRecord {
    FrameSet frameActive, frameInactive;
    std::array<CaptionButtonSkin, 4> buttons;  // minimize, maximize, restore, close
    std::int32_t captionLeft = 0, captionTop = 0, captionRightMargin = 0, captionHeight = 0;
    std::uint32_t captionColourActive = 0, captionColourInactive = 0;
    SkinFont captionFont;
    std::uint32_t captionFormat = 0;
    std::int16_t reserved772 = 0;
    SkinRect iconBox;
    std::uint8_t reserved790 = 0;
    FrameGroup menuBar, menuItemHot, menuItemPressed;
    std::uint32_t menuTextColour = 0, menuHotTextColour = 0, menuPressedTextColour = 0, menuDisabledTextColour = 0;
    SkinFont menuFont;
    std::int32_t reserved1012 = 0;
    std::int32_t menuBackColour = -1;  // −1: the system menu colour
    std::int16_t dropShadow = 0;
    std::int32_t minTrackWidth = 0, minTrackHeight = 0;
    SkinRect clientTile;                 // all zero: none
    std::int32_t clientBackColour = -1;  // −1: the window paints its own client area
    std::int32_t reserved1050 = 0;
    std::string infoText1, infoText2, infoText3;  // 40, 40 and 400 characters, kept but unused
};

struct Skin {
    SkinHeader header;
    SkinRecord record;
    DibBitmap picture;  // 24-bit
};

enum class SkinLoadError {
    None,
    TooShort,      // shorter than header and record
    TooLarge,      // larger than any skin within the bounds below
    BadSignature,  // the only failure the user is told about
    BadPicture,    // no readable "SkinPicture"
    BadLayout,     // a piece or size that does not fit the picture, or beyond the bounds above
};

struct SkinParseResult {
    SkinLoadError error = SkinLoadError::None;
    std::string reason;  // what is wrong, for a person, when error is not None
    Skin skin;
};

// Checks every rectangle against the skin picture, so that a damaged or
// hostile file is refused instead of read out of range.
SkinParseResult ParseSkinFile(std::span<const std::uint8_t> file);

// The file bytes of a skin (the picture stored as a 24-bit BMP).
std::vector<std::uint8_t> WriteSkinFile(const Skin& skin);

}  // namespace quorvane
