#include "cli/CommandLine.h"

#include <cctype>
#include <charconv>

#include "generate/TitleScreen.h"
#include "imaging/PictureLimits.h"

namespace quorvane {

namespace {

// The whole of [begin, end) as a decimal number, or nothing.
std::optional<int> WholeNumber(const char* begin, const char* end) {
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return value;
}

}  // namespace

Options ParseOptions(std::span<const std::string> args, unsigned accepted) {
    Options parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 == args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        auto takes = [&](OptionBit bit) { return (accepted & bit) != 0; };
        if (takes(kOutputOption) && (arg == "-o" || arg == "--output")) parsed.output = value();
        else if (takes(kFitOption) && arg == "--fit") parsed.fit = value();
        else if (takes(kSizeOption) && arg == "--size") parsed.size = value();
        else if (takes(kQualityOption) && arg == "--quality") parsed.quality = value();
        else if (takes(kChromaOption) && arg == "--chroma") parsed.chroma = value();
        else if (takes(kFocusOption) && arg == "--focus") parsed.focus = value();
        else if (takes(kForOption) && arg == "--for") parsed.forScreen = value();
        else if (takes(kJsonOption) && arg == "--json") parsed.json = true;
        else if (takes(kListOption) && arg == "--list") parsed.list = true;
        else if (takes(kNoBackupOption) && arg == "--no-backup") parsed.noBackup = true;
        else if (takes(kForceOption) && arg == "--force") parsed.force = true;
        else if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option " + arg);
        else parsed.positional.push_back(arg);
    }
    return parsed;
}

FitMode ParseFit(const std::string& text) {
    if (text == "stretch") return FitMode::Stretch;
    if (text == "crop") return FitMode::Crop;
    if (text == "pad") return FitMode::Pad;
    throw UsageError("--fit takes stretch, crop or pad, not " + text);
}

int ParseQuality(const std::string& text) {
    const std::optional<int> quality = WholeNumber(text.data(), text.data() + text.size());
    if (!quality || *quality < 1 || *quality > 100) throw UsageError("--quality takes a number from 1 to 100, not " + text);
    return *quality;
}

bool ParseChroma(const std::string& text) {
    if (text == "full") return true;
    if (text == "half") return false;
    throw UsageError("--chroma takes half or full, not " + text);
}

std::pair<double, double> ParseFocus(const std::string& text) {
    // A fraction written with a point, as a script or the window prints it,
    // whatever the locale: std::from_chars ignores it.
    auto fraction = [](const char* begin, const char* end) -> std::optional<double> {
        double value = 0;
        const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
        if (error != std::errc() || stop != end || begin == end || !(value >= 0 && value <= 1)) return std::nullopt;
        return value;
    };
    const std::size_t comma = text.find(',');
    std::optional<double> x, y;
    if (comma != std::string::npos) {
        x = fraction(text.data(), text.data() + comma);
        y = fraction(text.data() + comma + 1, text.data() + text.size());
    }
    if (!x || !y)
        throw UsageError("--focus takes X,Y, each a fraction of the picture from 0 to 1 (0.5,0.5 is its middle), not " +
                         text);
    return {*x, *y};
}

KindChoice ParseKindChoice(const std::string& word, unsigned words) {
    std::string lower = word;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    KindChoice choice;
    if ((words & kAllWord) && lower == "all") {
        for (const InterfaceKind& kind : InterfaceKinds()) choice.kinds.push_back(&kind);
    } else if ((words & kScreenWord) && lower == "screen") {
        choice.screen = true;
        for (const InterfaceKind& kind : InterfaceKinds())
            if (TitleScreenBandOf(kind)) choice.kinds.push_back(&kind);
    } else if (const InterfaceKind* kind = KindByCliName(lower)) {
        choice.kinds.push_back(kind);
    } else {
        std::string known;
        for (const InterfaceKind& kind : InterfaceKinds()) known.append(kind.cliName).append(", ");
        if (words & kAllWord) known += "all, ";
        if (words & kScreenWord) known += "screen, ";
        known.resize(known.size() - 2);
        known.replace(known.rfind(", "), 2, " or ");
        throw UsageError("unknown kind " + word + " (" + known + ")");
    }
    return choice;
}


ScreenSize ParseScreenSize(const std::string& text, std::string_view option) {
    const std::size_t cross = text.find_first_of("xX");
    std::optional<int> width, height;
    if (cross != std::string::npos) {
        width = WholeNumber(text.data(), text.data() + cross);
        height = WholeNumber(text.data() + cross + 1, text.data() + text.size());
    }
    auto fits = [](const std::optional<int>& side) { return side && *side >= 1 && *side <= kMaxPictureSide; };
    if (!fits(width) || !fits(height))
        throw UsageError(std::string(option) + " takes WIDTHxHEIGHT, each 1 to 16384 pixels, not " + text);
    return {*width, *height};
}

}  // namespace quorvane
