// Builds a skin file (.tkw) from a readable description and a picture.
//
//   skin-compiler DESCRIPTION.skin OUTPUT.tkw
//
// The description is "key = value" lines ('#' starts a comment). Rectangles
// are "x y width height" in picture pixels; a frame group is three
// rectangles separated by '|' (first | middle | last); a caption button is
// four state rectangles (normal | hot | pressed | inactive) followed by
// "@ offsetX offsetY". Colours are #RRGGBB or -1; fonts "Face height weight".
// The picture path is relative to the description's folder.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/PictureLoader.h"
#include "platform/FileSystem.h"
#include "skin/SkinFile.h"

namespace {

using namespace quorvane;

// Every description problem is raised as this type, and main reports it with the description path
// in front.
struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Strips spaces, tabs and carriage returns at both ends; a text made only of these becomes empty,
// so an empty piece of a split is still kept as an empty string.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Empty fields are kept, so "a||b" gives three parts, and the callers' part counts reject it.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(Trim(part));
    return parts;
}

// Reads whole numbers until extraction stops; the text must hold exactly count numbers and nothing
// else. For count 4, "1 2 3 4 5" gives five values and "1 2 x 4" stops at x before the end, so
// both throw.
std::vector<long> Numbers(const std::string& text, std::size_t count) {
    std::stringstream in(text);
    std::vector<long> values;
    for (long v; in >> v;) values.push_back(v);
    if (values.size() != count || !in.eof())
        throw DescriptionError("expected " + std::to_string(count) + " numbers, got \"" + text + "\"");
    return values;
}

// Values are read as long and cut to 32 bits without a range check.
SkinRect Rect(const std::string& text) {
    const auto v = Numbers(text, 4);
    return {std::int32_t(v[0]), std::int32_t(v[1]), std::int32_t(v[2]), std::int32_t(v[3])};
}

FrameGroup Group(const std::string& text) {
    const auto parts = Split(text, '|');
    if (parts.size() != 3) throw DescriptionError("a frame group is three rectangles: first | middle | last");
    return {Rect(parts[0]), Rect(parts[1]), Rect(parts[2])};
}

// Everything before the first '@' must split into four state rectangles, and everything after it
// must be exactly two numbers.
CaptionButtonSkin Button(const std::string& text) {
    const auto at = text.find('@');
    if (at == std::string::npos) throw DescriptionError("a button needs \"@ offsetX offsetY\"");
    const auto states = Split(text.substr(0, at), '|');
    if (states.size() != 4) throw DescriptionError("a button is four rectangles: normal | hot | pressed | inactive");
    CaptionButtonSkin button;
    // State order follows the text: normal, hot, pressed, inactive.
    for (int i = 0; i < 4; ++i) button.states[i] = Rect(states[i]);
    const auto offsets = Numbers(text.substr(at + 1), 2);
    button.offsetX = std::int32_t(offsets[0]), button.offsetY = std::int32_t(offsets[1]);
    return button;
}

std::int32_t Colour(const std::string& text) {
    if (text == "-1") return -1;
    if (text.size() != 7 || text[0] != '#') throw DescriptionError("a colour is #RRGGBB or -1, not " + text);
    // A non-hex text makes stoul throw std::invalid_argument, which Compile turns into a
    // DescriptionError.
    const unsigned long rgb = std::stoul(text.substr(1), nullptr, 16);
    // Stored as 0x00BBGGRR.
    return std::int32_t(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// Fills a raw font record: height at byte 0, weight at byte 16, charset at 23, quality at 26 and
// the face name from byte 28.
SkinFont Font(const std::string& text) {
    std::stringstream in(text);
    std::string face;
    long height = 0, weight = 0;
    if (!(in >> face >> height >> weight)) throw DescriptionError("a font is \"Face height weight\"");
    // The face is copied without a terminator, so its length is capped at 31 bytes.
    if (face.size() > 31) throw DescriptionError("font face name too long");
    SkinFont font;
    // Writes a 32-bit value least significant byte first; negative heights keep their
    // two's-complement bits.
    auto put32 = [&](std::size_t at, long v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) font.bytes[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    };
    put32(0, height);   // lfHeight
    put32(16, weight);  // lfWeight
    font.bytes[23] = 1; // lfCharSet: DEFAULT_CHARSET
    font.bytes[26] = 5; // lfQuality: CLEARTYPE_QUALITY
    std::memcpy(&font.bytes[28], face.data(), face.size());
    return font;
}

// Reads every key first, then fetches the fields in a fixed order, then rejects leftover keys, and
// loads the picture last.
Skin Compile(const std::filesystem::path& descriptionPath) {
    std::ifstream in(descriptionPath);
    if (!in) throw DescriptionError("cannot read " + descriptionPath.string());
    std::map<std::string, std::string> values;
    std::map<std::string, int> lines;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Cuts the line only when '#' is its very first character, so a '#' inside a value such as
        // "#RRGGBB" survives; indented comment lines are caught by the check below after trimming.
        line = Trim(line.substr(0, line.find('#') == 0 ? 0 : line.size()));
        if (line.empty() || line[0] == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) throw DescriptionError("line " + std::to_string(number) + ": no '='");
        const std::string key = Trim(line.substr(0, equals));
        // A repeated key keeps its last value and its last line number.
        values[key] = Trim(line.substr(equals + 1));
        lines[key] = number;
    }
    std::map<std::string, bool> used;
    // Every fetched key is recorded so that unfetched ones can be reported as unknown afterwards.
    auto get = [&](const std::string& key) -> const std::string& {
        const auto found = values.find(key);
        if (found == values.end()) throw DescriptionError("missing key " + key);
        used[key] = true;
        return found->second;
    };

    Skin skin;
    // Only the signature is set here; the other header fields keep the values Skin starts with.
    std::memcpy(skin.header.signature.data(), "SKIN#", 5);
    SkinRecord& r = skin.record;
    try {
        // The same four frame groups are read for the "active." and "inactive." key prefixes.
        for (auto [prefix, set] : {std::pair{"active", &r.frameActive}, std::pair{"inactive", &r.frameInactive}}) {
            const std::string p = prefix;
            set->left = Group(get(p + ".left"));
            set->top = Group(get(p + ".top"));
            set->right = Group(get(p + ".right"));
            set->bottom = Group(get(p + ".bottom"));
        }
        const char* buttons[] = {"button.minimize", "button.maximize", "button.restore", "button.close"};
        for (int b = 0; b < 4; ++b) r.buttons[b] = Button(get(buttons[b]));
        const auto box = Numbers(get("caption.box"), 4);
        r.captionLeft = std::int32_t(box[0]), r.captionTop = std::int32_t(box[1]);
        r.captionRightMargin = std::int32_t(box[2]), r.captionHeight = std::int32_t(box[3]);
        r.captionColourActive = std::uint32_t(Colour(get("caption.colour.active")));
        r.captionColourInactive = std::uint32_t(Colour(get("caption.colour.inactive")));
        r.captionFont = Font(get("caption.font"));
        r.captionFormat = std::uint32_t(Numbers(get("caption.format"), 1)[0]);
        r.iconBox = Rect(get("icon.box"));
        r.menuBar = Group(get("menu.bar"));
        r.menuItemHot = Group(get("menu.hot"));
        r.menuItemPressed = Group(get("menu.pressed"));
        // Split on single spaces, so two spaces in a row give an empty part and a wrong count.
        const auto menuColours = Split(get("menu.colours"), ' ');
        if (menuColours.size() != 4) throw DescriptionError("menu.colours is four colours: normal hot pressed disabled");
        r.menuTextColour = std::uint32_t(Colour(menuColours[0]));
        r.menuHotTextColour = std::uint32_t(Colour(menuColours[1]));
        r.menuPressedTextColour = std::uint32_t(Colour(menuColours[2]));
        r.menuDisabledTextColour = std::uint32_t(Colour(menuColours[3]));
        r.menuFont = Font(get("menu.font"));
        r.menuBackColour = Colour(get("menu.back"));
        r.dropShadow = static_cast<std::int16_t>(Numbers(get("drop.shadow"), 1)[0]);
        const auto track = Numbers(get("min.track"), 2);
        r.minTrackWidth = std::int32_t(track[0]), r.minTrackHeight = std::int32_t(track[1]);
        r.clientTile = Rect(get("client.tile"));
        r.clientBackColour = Colour(get("client.colour"));
        const auto info = Split(get("info"), '|');
        if (info.size() != 3) throw DescriptionError("info is three texts separated by '|'");
        // The three info texts are cut to 40, 40 and 400 characters.
        r.infoText1 = info[0].substr(0, 40), r.infoText2 = info[1].substr(0, 40), r.infoText3 = info[2].substr(0, 400);
    } catch (const std::invalid_argument&) {
        throw DescriptionError("a number or colour could not be read");
    }
    // "picture" is skipped because it is only fetched after this check.
    for (const auto& [key, value] : values)
        if (!used[key] && key != "picture")
            throw DescriptionError("line " + std::to_string(lines[key]) + ": unknown key " + key);
    // The picture path is resolved against the description's folder, not the working directory.
    skin.picture = LoadPicture(descriptionPath.parent_path() / get("picture"));
    return skin;
}

}  // namespace

// Exit codes: 2 for wrong usage, 1 for any failure, 0 when the file was written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: skin-compiler DESCRIPTION.skin OUTPUT.tkw\n");
        return 2;
    }
    try {
        const Skin skin = Compile(argv[1]);
        const std::vector<std::uint8_t> file = WriteSkinFile(skin);
        // The written bytes are parsed again before saving, so layout faults such as a rectangle
        // lying outside the picture are reported here and no output file is written.
        const SkinParseResult check = ParseSkinFile(file);
        if (check.error == SkinLoadError::BadLayout)
            throw DescriptionError("a rectangle lies outside the picture or a size is out of range");
        if (check.error != SkinLoadError::None) throw DescriptionError("the written skin does not read back");
        // Reached only after a clean read-back.
        WriteFileReplacing(argv[2], file);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "skin-compiler: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
