/*
 * Turns a qvn command's argument strings into checked values. ParseOptions sorts the arguments
 * into positionals and the raw text of each option the command accepts. The Parse* functions then
 * check those texts one at a time, and each throws UsageError with a message naming what it takes.
 * OutputFolder resolves -o, makes at most its last folder and throws FileError. WholeNumber is
 * shared by the numeric parsers, so "12abc" or an empty text is turned down whole rather than read
 * in part.
 */
#include "cli/CommandLine.h"

#include <cctype>
#include <charconv>

#include "generate/TitleScreen.h"
#include "imaging/PictureLimits.h"
#include "platform/FileSystem.h"

namespace quorvane {

namespace {

// The whole of [begin, end) as a decimal number, or nothing.
std::optional<int> WholeNumber(const char* begin, const char* end) {
    // std::from_chars takes no leading whitespace or "+", and reports a value outside int as an
    // error. So "+5", " 5" and "99999999999" all give nothing, while "007" gives 7.
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return value;
}

}  // namespace

// An argument that does not start with "-", or is "-" alone, is positional. Option values are
// taken as raw text for the Parse* functions to check later.
Options ParseOptions(std::span<const std::string> args, unsigned accepted) {
    Options parsed;
    unsigned given = 0;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Takes the next argument whatever it looks like, so "-o --json" sets output to "--json"
        // and --json stays unset. A value-taking option that is the last argument is a usage
        // error.
        auto value = [&]() -> std::string {
            if (i + 1 == args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        // Whether `arg` is the option `bit` (by one of its names) and the
        // command takes it; a second one is a usage error.
        auto is = [&](OptionBit bit, std::string_view name, std::string_view shortName = {}) {
            // An option the command does not accept never matches here, so it falls through to
            // "unknown option" rather than being silently ignored. The bit in `given` makes a
            // repeat, even under the other name (-o after --output), a usage error.
            if ((accepted & bit) == 0 || (arg != name && (shortName.empty() || arg != shortName))) return false;
            if (given & bit) throw UsageError(std::string(name) + " given twice");
            given |= bit;
            return true;
        };
        if (is(kOutputOption, "--output", "-o")) parsed.output = value();
        else if (is(kFitOption, "--fit")) parsed.fit = value();
        else if (is(kSizeOption, "--size")) parsed.size = value();
        else if (is(kQualityOption, "--quality")) parsed.quality = value();
        else if (is(kChromaOption, "--chroma")) parsed.chroma = value();
        else if (is(kFocusOption, "--focus")) parsed.focus = value();
        else if (is(kForOption, "--for")) parsed.forScreen = value();
        else if (is(kJsonOption, "--json")) parsed.json = true;
        else if (is(kListOption, "--list")) parsed.list = true;
        else if (is(kNoBackupOption, "--no-backup")) parsed.noBackup = true;
        else if (is(kForceOption, "--force")) parsed.force = true;
        else if (is(kDropTwinsOption, "--drop-twins")) parsed.dropTwins = true;
        else if (is(kToOption, "--to")) parsed.to = value();
        else if (is(kFixOption, "--fix")) parsed.fix = true;
        else if (is(kAsIsOption, "--as-is")) parsed.asIs = true;
        else if (is(kBackgroundOption, "--background")) parsed.background = value();
        else if (is(kWithOption, "--with")) parsed.with = value();
        else throw UsageError("unknown option " + arg);
    }
    return parsed;
}

// For "out/new/" the absolute path has an empty filename, so `last` becomes its parent
// ".../out/new", and ".../out" must already be a folder. create_directory returning false with no
// error means the folder appeared in the meantime, which is accepted.
std::filesystem::path OutputFolder(const std::string& named) {
    namespace fs = std::filesystem;
    const fs::path given = PathFromUtf8(named);
    if (given.empty()) throw FileError(given, "an empty name is no folder");
    std::error_code error;
    const fs::path folder = fs::absolute(given, error);
    if (error) throw FileError(given, "not a usable folder name: " + error.message());
    // A failing status leaves neither directory nor exists true, so the code goes on to the parent
    // checks below, which report the problem.
    const fs::file_status status = fs::status(folder, error);
    if (fs::is_directory(status)) return folder;
    if (fs::exists(status)) throw FileError(folder, "not a folder");
    // A trailing separator names the folder itself.
    const fs::path last = folder.has_filename() ? folder : folder.parent_path();
    if (!fs::is_directory(last.parent_path(), error))
        throw FileError(last.parent_path(), "no such folder (only the last folder of -o is made)");
    if (!fs::create_directory(last, error) && error)
        throw FileError(last, "cannot create folder: " + error.message());
    return folder;
}

// Case-insensitive, so "Crop" and "CROP" both give FitMode::Crop; the error repeats the text as
// typed.
FitMode ParseFit(const std::string& text) {
    const std::string word = AsciiLowerCase(text);
    if (word == "stretch") return FitMode::Stretch;
    if (word == "crop") return FitMode::Crop;
    if (word == "pad") return FitMode::Pad;
    throw UsageError("--fit takes stretch, crop or pad, not " + text);
}

int ParseQuality(const std::string& text) {
    const std::optional<int> quality = WholeNumber(text.data(), text.data() + text.size());
    if (!quality || *quality < 1 || *quality > 100) throw UsageError("--quality takes a number from 1 to 100, not " + text);
    return *quality;
}

bool ParseChroma(const std::string& text) {
    const std::string word = AsciiLowerCase(text);
    if (word == "full") return true;
    if (word == "half") return false;
    throw UsageError("--chroma takes half or full, not " + text);
}

// For "0.25,0.75" the text is split at the first comma only. So "0.1,0.2,0.3" fails, because
// "0.2,0.3" does not parse to its end.
std::pair<double, double> ParseFocus(const std::string& text) {
    // A fraction written with a point, as a script or the window prints it,
    // whatever the locale: std::from_chars ignores it.
    auto fraction = [](const char* begin, const char* end) -> std::optional<double> {
        double value = 0;
        const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
        // The negated range test also turns away NaN, since every comparison with NaN is false.
        // Forms such as "1e-1" pass, because chars_format::general accepts exponents.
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

// "all" and "screen" count only when the command passes the matching KindWord bit; otherwise they
// are looked up as kind names like any other word.
KindChoice ParseKindChoice(const std::string& word, unsigned words) {
    const std::string lower = AsciiLowerCase(word);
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
        // The list is built with a trailing ", ", which is then cut, and the last ", " becomes "
        // or ". For kinds a and b plus "all", "a, b, all, " becomes "a, b or all".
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


// Splits at the first 'x' or 'X': "1920x1080" gives 1920 and 1080.
ScreenSize ParseScreenSize(const std::string& text, std::string_view option) {
    const std::size_t cross = text.find_first_of("xX");
    std::optional<int> width, height;
    if (cross != std::string::npos) {
        width = WholeNumber(text.data(), text.data() + cross);
        height = WholeNumber(text.data() + cross + 1, text.data() + text.size());
    }
    auto fits = [](const std::optional<int>& side) { return side && *side >= 1 && *side <= kMaxScreenSide; };
    // Both sides are checked before they are dereferenced, because || short-circuits; the product
    // is taken in 64 bits. "8192x8192" passes the side test but has 67,108,864 pixels, over the
    // 35,389,440 allowed, so it is rejected; "4320x7680" (33,177,600) is accepted.
    if (!fits(width) || !fits(height) || std::int64_t(*width) * *height > kMaxScreenPixels)
        throw UsageError(std::string(option) + " takes WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxScreenSide) +
                         " pixels and no more than 8192x4320 in all (an 8K screen is 7680x4320), not " + text);
    return {*width, *height};
}

}  // namespace quorvane
