/*
 * Converts between picture files and the game's texture containers, judging JPEGs by what the
 * client decodes. WrapPicture makes a container of a chosen kind by wrapping, rewriting or
 * re-encoding the picture. When given the container it replaces, WrapPicture keeps that
 * container's JPEG encoding and trailer. UnwrapContainer goes the other way, giving the picture
 * inside or a PNG of what the client shows. DecodeJpegAsClient is the one view of a JPEG's pixels:
 * EXIF and ICC segments are dropped before decoding. HoldsPicture compares through
 * DecodeJpegAsClient so that a picture already held is recognised. Refusals are thrown as
 * ConversionRefused, naming the reason and, where one applies, the option that overrides it.
 */
#include "generate/TextureConversion.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "generate/OzjContainer.h"
#include "imaging/BmpFormat.h"
#include "imaging/JpegCheck.h"
#include "imaging/JpegEnd.h"
#include "imaging/JpegSegments.h"
#include "imaging/PictureLimits.h"
#include "imaging/PictureLoader.h"
#include "imaging/Surface.h"
#include "imaging/TgaFormat.h"
#include "jpeg/cJpeg.h"
#include "platform/FileSystem.h"

namespace quorvane {
namespace {

// T.81 Table B.1.
constexpr std::uint8_t kBaseline = 0xC0, kExtendedSequential = 0xC1, kProgressive = 0xC2;
constexpr int kApp1 = 0xE1, kApp2 = 0xE2, kDqt = 0xDB;

bool StartsWith(std::span<const std::uint8_t> data, std::string_view text) {
    // The text is compared by its length, so zero bytes inside it are compared too.
    return data.size() >= text.size() && std::equal(text.begin(), text.end(), data.begin());
}

// The JPEG without the segments the client's decoder does not apply: the
// EXIF block (orientation) and the ICC profile. Nothing when it has neither.
std::optional<std::vector<std::uint8_t>> WithoutAppliedMetadata(std::span<const std::uint8_t> jpeg) {
    // Each segment's payload is taken to begin after its 2-byte marker and 2-byte length, so a
    // whole segment starts 4 bytes earlier and is 4 bytes longer than its payload.
    std::vector<std::pair<std::size_t, std::size_t>> dropped;  // offset and length of each segment
    const std::uint8_t* const start = jpeg.data();
    ForEachJpegHeaderSegment(jpeg, [&](int marker, std::span<const std::uint8_t> data) {
        // An explicit length of 6 keeps the two zero bytes of the identifier in the comparison.
        const bool exif = marker == kApp1 && StartsWith(data, std::string_view("Exif\0\0", 6));
        const bool profile = marker == kApp2 && StartsWith(data, std::string_view("ICC_PROFILE\0", 12));
        if (exif || profile) dropped.emplace_back(static_cast<std::size_t>(data.data() - start) - 4, data.size() + 4);
        return true;
    });
    // Nothing to drop gives nothing, so the caller decodes the original bytes without copying
    // them.
    if (dropped.empty()) return std::nullopt;
    std::vector<std::uint8_t> kept;
    kept.reserve(jpeg.size());
    std::size_t from = 0;
    // Segments arrive in file order, so copying each gap before the next dropped segment rebuilds
    // the rest: a segment at offset 2 of length 20 keeps bytes 0–1, then copying resumes at 22.
    for (const auto& [at, length] : dropped) {
        kept.insert(kept.end(), jpeg.begin() + from, jpeg.begin() + at);
        from = at + length;
    }
    kept.insert(kept.end(), jpeg.begin() + from, jpeg.end());
    return kept;
}

bool HasColourProfile(std::span<const std::uint8_t> jpeg) {
    bool found = false;
    ForEachJpegHeaderSegment(jpeg, [&](int marker, std::span<const std::uint8_t> data) {
        found = found || (marker == kApp2 && StartsWith(data, std::string_view("ICC_PROFILE\0", 12)));
        // Returning false stops the walk at the first profile segment.
        return !found;
    });
    return found;
}

std::string WithArticle(const std::string& words) {
    // Only the first letter decides, so "extended …" gets "an" and "lossless …" gets "a".
    return (std::string_view("aeiou").find(words.front()) != std::string_view::npos ? "an " : "a ") + words;
}

// The luminance quantisation table of a JPEG (the first 8-bit table 0 it
// defines), in zig-zag order, and the sampling factors of its first
// component; nothing when it has none.
struct EncodingOf {
    std::array<int, 64> luminance{};
    // Always overwritten when ReadEncoding returns a value, since it needs a frame header.
    int horizontal = 2, vertical = 2;  // of the first component
    bool colour = true;
};
std::optional<EncodingOf> ReadEncoding(std::span<const std::uint8_t> jpeg) {
    EncodingOf found;
    bool table = false, frame = false;
    ForEachJpegHeaderSegment(jpeg, [&](int marker, std::span<const std::uint8_t> data) {
        if (marker == kDqt) {
            // One DQT segment may define several tables, each 1 byte of precision and id followed
            // by 64 one-byte or 64 two-byte entries: 65 or 129 bytes.
            for (std::size_t p = 0; p < data.size();) {
                const int precision = data[p] >> 4, id = data[p] & 15;
                const std::size_t length = 1 + 64 * (precision ? 2 : 1);
                // A table that runs past the segment ends the scan of that segment.
                if (p + length > data.size()) break;
                // Only the first 8-bit table 0 is taken; a 16-bit table 0, or a later
                // redefinition, is passed over.
                if (id == 0 && precision == 0 && !table) {
                    for (int i = 0; i < 64; ++i) found.luminance[i] = data[p + 1 + i];
                    table = true;
                }
                p += length;
            }
        } else if (marker >= kBaseline && marker <= kProgressive && data.size() >= 9) {
            found.colour = data[5] == 3;
            found.horizontal = data[7] >> 4, found.vertical = data[7] & 15;
            frame = true;
        }
        return true;
    });
    // A table without a frame, or a frame without a table, gives nothing, and the caller then
    // encodes at the default quality.
    if (!table || !frame) return std::nullopt;
    return found;
}

// The quality at which our encoder's luminance table comes nearest to
// `table`: the one a picture encoded at the IJG scale of qualities was made
// at, and for any other table the closest such quality.
int QualityNearest(const std::array<int, 64>& table) {
    cJpeg encoder;
    int best = 90;
    long bestDistance = -1;
    // Each quality's table 0 is scored by its summed absolute difference from the one given.
    // Because only a strictly smaller distance replaces the best, ties go to the lower quality,
    // and an exact match scores 0.
    for (int quality = 1; quality <= 100; ++quality) {
        encoder.SetQuality(quality);
        const std::vector<std::int16_t> ours = encoder.QuantizationTable(0);
        long distance = 0;
        for (int i = 0; i < 64; ++i) distance += std::labs(long(ours[i]) - table[i]);
        if (bestDistance < 0 || distance < bestDistance) best = quality, bestDistance = distance;
    }
    return best;
}

constexpr int kNewJpegQuality = 90;

// A JPEG of `picture` made by our encoder in the way `existing` (an .ozj) was
// encoded, or at 90 and 4:2:0 when there is none; the note says how.
Converted EncodeForOzj(const DibBitmap& picture, const std::optional<std::span<const std::uint8_t>>& existing) {
    std::optional<EncodingOf> encoding;
    // An existing container that cannot be read is ignored, and the new JPEG is encoded at 90 and
    // 4:2:0.
    if (existing) try {
            encoding = ReadEncoding(ReadOzjTolerantly(*existing).jpeg);
        } catch (const std::invalid_argument&) {
        }
    const int quality = encoding ? QualityNearest(encoding->luminance) : kNewJpegQuality;
    cJpeg encoder;
    encoder.SetQuality(quality);
    std::string sampling = "4:2:0";
    // A one-component source is followed by encoding a single component.
    if (encoding && !encoding->colour) {
        encoder.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
        sampling = "greyscale";
    } else if (encoding) {
        // Factors are clamped to 1 or 2, so a 4×1 source becomes 2×1 and is named 4:2:2; 1×2 gives
        // 4:4:0, and anything else left at 2×2 gives 4:2:0.
        const int h = std::clamp(encoding->horizontal, 1, 2), v = std::clamp(encoding->vertical, 1, 2);
        encoder.SetSamplingFrequencies(h, v, 1, 1, 1, 1);
        sampling = h == 1 && v == 1 ? "4:4:4" : h == 2 && v == 1 ? "4:2:2" : v == 2 && h == 1 ? "4:4:0" : "4:2:0";
    }
    DrawingSurface surface;
    surface.SelectBitmap(const_cast<DibBitmap*>(&picture));
    // Anything but kSampled ends the conversion with a PictureError before encoding starts.
    if (encoder.SampleHDC(&surface, picture.width(), picture.height(), 0, 0) != cJpeg::kSampled)
        throw PictureError("the picture could not be sampled for encoding");
    return {encoder.EncodeStream(), {"encoded as a JPEG at quality " + std::to_string(quality) + ", " + sampling +
                                     (encoding ? ", as the container it replaces was" : "")}};
}

// Why a TGA cannot go into a container even as it is: it is none.
std::optional<std::string> WhyNoTga(std::span<const std::uint8_t> tga) {
    // Only the signature is checked here; everything else about the TGA goes through
    // WhyClientMisreadsTga.
    if (!LooksLikeTga(tga)) return std::string("it is not a TGA file");
    return std::nullopt;
}

// A picture the client misreads, refused or fixed as asked. `fixed` makes the
// client's form of it, and may throw PictureError when it cannot: then no fix
// is offered.
template <class Fix>
Converted WrapMisread(std::span<const std::uint8_t> picture, const std::vector<std::string>& misread,
                      MisreadPicture how, const char* what, const char* fixedForm, Fix&& fixed) {
    switch (how) {
    case MisreadPicture::WrapAsIs:
        // The original bytes are wrapped untouched, and the reasons go into the note.
        return {WrapInTextureContainer(picture), {"wrapped as it is, though the client misreads it: " + JoinedReasons(misread)}};
    case MisreadPicture::Fix:
        try {
            return {WrapInTextureContainer(fixed()), {std::string("rewritten as ") + fixedForm + ": " + JoinedReasons(misread)}};
        } catch (const PictureError& undecodable) {
            // A fix that throws turns into a refusal naming both the misreading and why no rewrite
            // was possible.
            throw ConversionRefused(std::string("the game client misreads this ") + what + ": " + JoinedReasons(misread) +
                                    "; it cannot be rewritten either (" + undecodable.what() + ")");
        }
    case MisreadPicture::Refuse: break;
    }
    std::string hint = "--as-is wraps it anyway";
    try {
        // The fix is run only to learn whether it would succeed; its result is discarded, and
        // --fix appears in the hint only when it would.
        fixed();
        hint = std::string("--fix rewrites it as ") + fixedForm + ", --as-is wraps it anyway";
    } catch (const PictureError&) {
    }
    throw ConversionRefused(std::string("the game client misreads this ") + what + ": " + JoinedReasons(misread) + "; " +
                            hint);
}

std::string Extension(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    // A dot followed later by a slash or backslash belongs to a folder, so "dir.v2/file" has no
    // extension; otherwise the extension comes back lower-cased, dot included.
    if (dot == std::string_view::npos || fileName.find_first_of("/\\", dot) != std::string_view::npos) return {};
    return AsciiLowerCase(std::string(fileName.substr(dot)));
}

// Whether a picture named so is in the format `kind` holds.
bool InOwnFormat(std::string_view fileName, ContainerKind kind) {
    const std::string extension = Extension(fileName);
    // For .ozj, ".jpeg" and ".jfif" count as well as ".jpg"; for example, "a.JPEG" is in its own
    // format for Ozj.
    return extension == PictureExtension(kind) || (kind == ContainerKind::Ozj && (extension == ".jpeg" || extension == ".jfif"));
}

bool SamePixels(const DibBitmap& a, const DibBitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (std::int32_t y = 0; y < a.height(); ++y)
        if (!std::equal(a.row(y), a.row(y) + std::size_t(a.width()) * 3, b.row(y))) return false;
    return true;
}

// The picture's pixels, for comparing with a container's: a JPEG as the
// client decodes it, the rest by the picture loader.
DibBitmap PixelsOf(std::span<const std::uint8_t> picture) {
    // A start-of-image marker followed by a marker's first byte is read as a JPEG, which is
    // decoded the client's way.
    if (picture.size() >= 3 && picture[0] == 0xFF && picture[1] == 0xD8 && picture[2] == 0xFF)
        return DecodeJpegAsClient(picture);
    return DecodePicture(picture);
}

}  // namespace

JpegVerdict ClientVerdictOnFrame(const JpegFrame& frame) {
    JpegVerdict verdict;
    const std::string coding = CodingProcessName(frame.marker) + " JPEG";
    // Progressive and extended-sequential frames are only noted; any other coding process besides
    // baseline is a problem.
    if (frame.marker == kProgressive || frame.marker == kExtendedSequential)
        verdict.notes.push_back(coding + ", not baseline (the client loads it)");
    else if (frame.marker != kBaseline) verdict.problems.push_back("it is " + WithArticle(coding) + ", which the client does not decode");
    if (frame.P != 8) verdict.problems.push_back("it has " + std::to_string(frame.P) + "-bit samples, not 8-bit");
    // One component is noted; any count but 1 or 3 is a problem, and 4 is named CMYK.
    if (frame.Nf == 1) verdict.notes.push_back("1 component (greyscale), not 3 (the client loads it)");
    else if (frame.Nf != 3)
        verdict.problems.push_back("it has " + std::to_string(frame.Nf) + " components" + (frame.Nf == 4 ? " (CMYK)" : "") +
                                   ", not 3 (colour)");
    return verdict;
}

std::optional<std::string> WhyClientRefusesJpeg(std::span<const std::uint8_t> jpeg) {
    // The checks run from cheapest to costliest: end-of-image marker, frame header, frame verdict,
    // then the damage scan. The first failure is the only reason returned.
    if (!JpegStreamEnd(jpeg)) return std::string("it is cut short or damaged (no end-of-image marker)");
    JpegFrame frame;
    try {
        frame = ReadJpegFrame(jpeg);
    } catch (const std::invalid_argument& unreadable) {
        return std::string("its frame header cannot be read: ") + unreadable.what();
    }
    // Only problems refuse a JPEG; notes never do.
    if (const JpegVerdict verdict = ClientVerdictOnFrame(frame); !verdict.problems.empty())
        return JoinedReasons(verdict.problems);
    if (const std::string damage = FindJpegDamage(jpeg); !damage.empty()) return "it is damaged: " + damage;
    return std::nullopt;
}

DibBitmap DecodeJpegAsClient(std::span<const std::uint8_t> jpeg, bool* profileIgnored) {
    // The flag reports a profile whether or not anything is stripped, and a null pointer skips it.
    if (profileIgnored) *profileIgnored = HasColourProfile(jpeg);
    if (const std::optional<std::vector<std::uint8_t>> plain = WithoutAppliedMetadata(jpeg)) return DecodePicture(*plain);
    return DecodePicture(jpeg);
}

Converted UnwrapContainer(std::span<const std::uint8_t> container, ContainerKind kind, PictureForm form) {
    Converted result;
    if (kind == ContainerKind::Ozj) {
        OzjContents contents;
        try {
            contents = ReadWholeOzj(container);
        } catch (const std::invalid_argument& notOzj) {
            // Before giving the reader's own message, it checks whether the file is a mislabelled
            // TGA or a bare picture, so the refusal says what the file is.
            if (container.size() > kOzjHeadLength && LooksLikeTga(container.subspan(kOzjHeadLength)))
                throw ConversionRefused("it holds a TGA behind a 24-byte head, not a JPEG (a TGA named .ozj): the "
                                        "client reads an .ozj as a JPEG");
            if (LooksLikeTga(container) || LooksLikeBmp(container) || LooksLikePng(container))
                throw ConversionRefused(std::string("it is a bare ") + (LooksLikeBmp(container) ? "BMP" : LooksLikePng(container) ? "PNG" : "TGA") +
                                        " file, not a container: qvn wrap makes the container of it");
            throw ConversionRefused(notOzj.what());
        }
        result.notes.push_back(DescribeOzjLayout(contents.layout));
        // The JPEG is a span inside the container, so its end offset is its start offset plus its
        // length; everything after it is the trailer.
        const std::size_t end = static_cast<std::size_t>(contents.jpeg.data() - container.data()) + contents.jpeg.size();
        const std::size_t trailer = container.size() - end;
        // A trailer of exactly kOzjTailLength zero bytes is this program's own and is dropped
        // silently; any other trailer is dropped too, but its length is recorded and noted.
        const bool ours = trailer == kOzjTailLength &&
                          std::all_of(container.begin() + end, container.end(), [](std::uint8_t b) { return b == 0; });
        if (trailer > 0 && !ours) result.trailerLeftOut = trailer;
        if (trailer > 0 && !ours)
            result.notes.push_back(std::to_string(trailer) + " bytes after the JPEG's end were left out (the client never reads them)");
        if (form == PictureForm::Inside) {
            result.bytes.assign(contents.jpeg.begin(), contents.jpeg.end());
            return result;
        }
        bool profile = false;
        // The PNG shows what the client shows, with EXIF orientation and ICC profile left
        // unapplied.
        result.bytes = EncodePng(DecodeJpegAsClient(contents.jpeg, &profile));
        result.profileLeftUnapplied = profile;
        if (profile) result.notes.push_back("its colour profile was left unapplied, as the client leaves it");
        return result;
    }
    TextureContents contents;
    try {
        contents = ReadTextureContainer(container);
    } catch (const std::invalid_argument& tooShort) {
        throw ConversionRefused(tooShort.what());
    }
    // A head that does not match is only noted, and unwrapping goes on.
    if (!contents.headMatches)
        result.notes.push_back(std::string("its head is not a copy of the picture's first 4 bytes (the client skips it)"));
    for (const std::string& why : WhyClientMisreads(kind, contents.picture)) result.notes.push_back("the client misreads it: " + why);
    // A .ozp always gives its picture as it is, even when a PNG is asked for, because it already
    // is one; it is refused only when it holds no PNG signature.
    if (form == PictureForm::Inside || kind == ContainerKind::Ozp) {
        if (kind == ContainerKind::Ozp && !LooksLikePng(contents.picture)) throw ConversionRefused("it holds no PNG");
        result.bytes.assign(contents.picture.begin(), contents.picture.end());
        return result;
    }
    // The fourth byte of 32-bit TGA pixels is their alpha, as the client
    // takes it, whatever the header declares.
    if (kind == ContainerKind::Ozt) result.bytes = EncodePngWithAlpha(DecodeTga(contents.picture, true));
    else result.bytes = EncodePng(ReadBmp(contents.picture));
    return result;
}

// The extension before the last one names the kind: "wall.ozt.png" gives Ozt. A name whose only
// dot is its first character gives nothing.
std::optional<ContainerKind> KindNamedIn(std::string_view fileName) {
    const std::size_t last = fileName.rfind('.');
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    return ContainerKindOfExtension(Extension(fileName.substr(0, last)));
}

ContainerKind KindForPicture(std::string_view fileName) {
    if (const std::optional<ContainerKind> named = KindNamedIn(fileName)) return *named;
    const std::string extension = Extension(fileName);
    if (extension == ".jpg" || extension == ".jpeg" || extension == ".jfif") return ContainerKind::Ozj;
    if (extension == ".bmp") return ContainerKind::Ozb;
    // Any other extension, ".png" included, is taken for .ozt.
    return ContainerKind::Ozt;
}

// This is the inverse of KindNamedIn: with kindInName, "wall.ozt" becomes "wall.ozt.tga", and
// without it, "wall.tga". The PNG form always ends in ".png".
std::string UnwrappedName(std::string_view containerName, ContainerKind kind, PictureForm form, bool kindInName) {
    const char* extension = form == PictureForm::Png ? ".png" : PictureExtension(kind);
    std::string name(containerName);
    if (!kindInName) {
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
    }
    return name + extension;
}

Converted WrapPicture(std::string_view fileName, std::span<const std::uint8_t> picture, ContainerKind kind,
                      MisreadPicture misread, const std::optional<std::span<const std::uint8_t>>& existing) {
    // Only a picture already in the kind's own format can be wrapped as it is; any other picture
    // is decoded and written afresh.
    const bool ownFormat = InOwnFormat(fileName, kind);
    Converted made;
    switch (kind) {
    case ContainerKind::Ozj: {
        if (!ownFormat) {
            Converted encoded = EncodeForOzj(DecodePicture(picture), existing);
            made = {WrapJpegInOzj(encoded.bytes), std::move(encoded.notes)};
            break;
        }
        if (const std::optional<std::string> why = WhyClientRefusesJpeg(picture)) {
            // A JPEG has no fix, so Refuse and Fix both refuse it, offering only --as-is.
            if (misread != MisreadPicture::WrapAsIs)
                throw ConversionRefused("no game client is known to load this JPEG: " + *why + "; --as-is wraps it anyway");
            made = {WrapJpegInOzj(picture), {"wrapped as it is, though no game client is known to load it: " + *why}};
            break;
        }
        made = {WrapJpegInOzj(picture), {}};
        break;
    }
    case ContainerKind::Ozb:
        if (!ownFormat) {
            made = {WrapInTextureContainer(WriteBmp24(DecodePicture(picture))), {"written as a 24-bit BMP"}};
            break;
        }
        // A malformed BMP is refused whatever the misread option says.
        if (const std::optional<std::string> malformed = WhyBmpIsMalformed(picture))
            throw ConversionRefused("it is not a BMP the game client can read: " + *malformed);
        if (const std::vector<std::string> why = WhyClientMisreadsBmp(picture); !why.empty()) {
            made = WrapMisread(picture, why, misread, "BMP", "a 24-bit BMP", [&] { return WriteBmp24(ReadBmp(picture)); });
            break;
        }
        made = {WrapInTextureContainer(picture), {}};
        break;
    case ContainerKind::Ozt:
        if (!ownFormat) {
            // A non-TGA picture is decoded with its alpha and written in the TGA form the client
            // reads.
            made = {WrapInTextureContainer(WriteTextureTga(DecodePictureWithAlpha(picture))), {}};
            break;
        }
        if (const std::optional<std::string> none = WhyNoTga(picture)) throw ConversionRefused(*none);
        if (const std::vector<std::string> why = WhyClientMisreadsTga(picture); !why.empty()) {
            made = WrapMisread(picture, why, misread, "TGA", "the TGA the client reads",
                               [&] { return WriteTextureTga(DecodeTga(picture)); });
            break;
        }
        made = {WrapInTextureContainer(picture), TgaNotes(picture)};
        break;
    case ContainerKind::Ozp:
        if (!ownFormat) {
            made = {WrapInTextureContainer(EncodePngWithAlpha(DecodePictureWithAlpha(picture))), {"written as a PNG"}};
            break;
        }
        // A PNG the client cannot take has no fix or as-is path; it is always refused.
        if (const std::vector<std::string> why = WhyClientMisreadsPng(picture); !why.empty())
            throw ConversionRefused("the game client cannot take this PNG: " + JoinedReasons(why));
        made = {WrapInTextureContainer(picture), {}};
        break;
    }
    if (!existing) return made;
    // In the layout of the container it replaces: a client's .ozj without a
    // trailer stays without one, ours keeps its 24 zero bytes.
    try {
        if (kind == ContainerKind::Ozj) {
            const OzjContents old = ReadOzjTolerantly(*existing);
            const std::size_t oldEnd = static_cast<std::size_t>(old.jpeg.data() - existing->data()) + old.jpeg.size();
            // The tail that the new container ends with is removed, and whatever followed the old
            // JPEG's end is appended in its place.
            made.bytes.resize(made.bytes.size() - kOzjTailLength);
            made.bytes.insert(made.bytes.end(), existing->begin() + oldEnd, existing->end());
            if (old.layout == OzjLayout::Bare)
                made.notes.push_back("written with the 24-byte head the client reads it by; the old container had none");
            // The size is compared only when the old JPEG's encoding could be read.
            if (const std::optional<EncodingOf> was = ReadEncoding(old.jpeg)) {
                const JpegFrame oldFrame = ReadJpegFrame(old.jpeg);
                const JpegFrame newFrame = ReadJpegFrame(ReadOzjTolerantly(made.bytes).jpeg);
                if (oldFrame.X != newFrame.X || oldFrame.Y != newFrame.Y)
                    made.notes.push_back("its size is now " + std::to_string(newFrame.X) + "x" + std::to_string(newFrame.Y) +
                                         ", was " + std::to_string(oldFrame.X) + "x" + std::to_string(oldFrame.Y) +
                                         " (the client draws the new size)");
            }
        } else if (!ReadTextureContainer(*existing).headMatches) {
            made.notes.push_back("its head is now a copy of the picture's first 4 bytes; the old one was not");
        }
    } catch (const std::invalid_argument&) {
        // An old container that cannot be read leaves only this note.
        made.notes.push_back(std::string("the old container held no ") + (kind == ContainerKind::Ozj ? "JPEG" : "picture") +
                             "; written as a new one");
    }
    return made;
}

bool HoldsPicture(std::span<const std::uint8_t> existing, ContainerKind kind, std::string_view fileName,
                  std::span<const std::uint8_t> picture) {
    try {
        // For .ozj, a JPEG file must match byte for byte. Any other picture matches when it
        // decodes to the client's pixels, or when encoding it again reproduces the held JPEG.
        if (kind == ContainerKind::Ozj) {
            const std::span<const std::uint8_t> jpeg = ReadWholeOzj(existing).jpeg;
            if (InOwnFormat(fileName, kind)) return std::ranges::equal(jpeg, picture);
            const DibBitmap edited = PixelsOf(picture);
            if (SamePixels(DecodeJpegAsClient(jpeg), edited)) return true;
            // A picture wrapped before was encoded, and what the JPEG shows
            // differs from it: encoding it again gives the same JPEG.
            return std::ranges::equal(EncodeForOzj(edited, existing).bytes, jpeg);
        }
        const std::span<const std::uint8_t> inside = ReadTextureContainer(existing).picture;
        if (InOwnFormat(fileName, kind)) return std::ranges::equal(inside, picture);
        // A BMP container is compared by pixels, three bytes each.
        if (kind == ContainerKind::Ozb) return SamePixels(ReadBmp(inside), PixelsOf(picture));
        const BgraPicture held = kind == ContainerKind::Ozt ? DecodeTga(inside, true) : DecodePictureWithAlpha(inside);
        const BgraPicture edited = DecodePictureWithAlpha(picture);
        // TGA and PNG containers are compared in BGRA, alpha included, and must match exactly.
        return held.width == edited.width && held.height == edited.height && held.bgra == edited.bgra;
    } catch (const std::exception&) {  // std::invalid_argument, PictureError: nothing to compare with
        // Any failure to read either side counts as not holding the picture, so the caller goes on
        // to write it.
        return false;
    }
}

}  // namespace quorvane
