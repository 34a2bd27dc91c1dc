// Every conversion between a game client's texture containers and picture
// files, one file at a time, and the rule of what the client takes: what
// qvn's wrap, unwrap and check and the desktop program's texture work all
// ask, so that their answers cannot drift apart.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generate/TextureContainer.h"
#include "imaging/Dib.h"
#include "imaging/JpegFrame.h"

namespace quorvane {

// A container or picture file made by a conversion, and what there is to say
// about it (each note a phrase; none when there is nothing unusual).
struct Converted {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> notes;
    // What an unwrap left out of the client's file, also among the notes.
    std::size_t trailerLeftOut = 0;  // bytes after a JPEG's end (not our own 24 zero bytes)
    bool profileLeftUnapplied = false;

    std::string Note() const { return JoinedReasons(notes); }
};

// Thrown with the reason a file cannot be converted; the message never names
// the file (the caller does).
class ConversionRefused : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// What a JPEG's frame header means to the client, which decodes .ozj files
// with libjpeg-turbo: baseline, extended sequential (SOF1) and progressive
// Huffman coding with 8-bit samples and one or three components load; the
// rest does not. Notes say what loads but is unusual.
struct JpegVerdict {
    std::vector<std::string> problems, notes;
};
JpegVerdict ClientVerdictOnFrame(const JpegFrame& frame);

// Why no client loads `jpeg` (a frame it refuses, no end-of-image marker,
// damaged data), in words; nothing when it loads.
std::optional<std::string> WhyClientRefusesJpeg(std::span<const std::uint8_t> jpeg);

// A JPEG's pixels as the client decodes them: colour profile and EXIF
// orientation ignored. `profileIgnored` says whether it carried a profile.
// Throws PictureError.
DibBitmap DecodeJpegAsClient(std::span<const std::uint8_t> jpeg, bool* profileIgnored = nullptr);

enum class PictureForm {
    Inside,  // the picture file as the container holds it
    Png,     // the client's pixels as a PNG (with transparency where the kind has it)
};

// The picture file of a container of `kind`. Notes say what the client makes
// of it and what was left out (a trailer, a colour profile). Throws
// ConversionRefused or PictureError.
Converted UnwrapContainer(std::span<const std::uint8_t> container, ContainerKind kind, PictureForm form);

// What wrap does with a picture the client would misread.
enum class MisreadPicture {
    Refuse,    // refuse it, saying why
    Fix,       // rewrite it in the form the client reads
    WrapAsIs,  // wrap it as it is, saying what the client misreads
};

// The container kind a picture file goes into when no container is named:
// a JPEG into .ozj, a BMP into .ozb, anything else (with its transparency)
// into .ozt; a picture named after a container ("x.ozj.png") into that kind.
ContainerKind KindForPicture(std::string_view fileName);

// The container of `kind` made of the picture file `picture` (named
// `fileName`, whose extension says its format), in the layout of `existing`
// (the container it replaces, if any): a JPEG, TGA, BMP or PNG of the
// kind's own format goes in as it is; any other picture is written in the
// kind's format (an .ozj is encoded at the quality and sampling of the
// container it replaces, or 90 at 4:2:0). Throws ConversionRefused with the
// reason, PictureError for a picture that does not decode.
Converted WrapPicture(std::string_view fileName, std::span<const std::uint8_t> picture, ContainerKind kind,
                      MisreadPicture misread, const std::optional<std::span<const std::uint8_t>>& existing = {});

// Whether the container `existing` of `kind` already holds the picture file
// `picture`: the same bytes for a picture of its own format, the same pixels
// as the client decodes them (transparency too) for another, such as the PNG
// unwrap wrote of it. A container that cannot be read holds no picture.
bool HoldsPicture(std::span<const std::uint8_t> existing, ContainerKind kind, std::string_view fileName,
                  std::span<const std::uint8_t> picture);

// The picture file name an unwrapped container gets: its name with the
// extension of `form` (".jpg", ".tga", ".bmp", ".png"), or, when
// `kindInName`, the container's whole name followed by it ("a.ozt.png"), so
// that two containers of one name lead back each to its own.
std::string UnwrappedName(std::string_view containerName, ContainerKind kind, PictureForm form, bool kindInName);

// The container kind named inside a picture's file name ("a.ozt.png" names
// .ozt), or nothing.
std::optional<ContainerKind> KindNamedIn(std::string_view fileName);

}  // namespace quorvane
