#include "cli/CommandLine.h"

#include <charconv>

#include "imaging/PictureLimits.h"

namespace quorvane {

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

const InterfaceKind& ParseKind(const std::string& name) {
    const InterfaceKind* kind = KindByCliName(name);
    if (!kind) throw UsageError("unknown kind " + name + " (headboard, loading1, loading2, footer or load)");
    return *kind;
}

namespace {

// The whole of [begin, end) as a decimal number, or nothing.
std::optional<int> WholeNumber(const char* begin, const char* end) {
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return value;
}

}  // namespace

ScreenSize ParseScreenSize(const std::string& text) {
    const std::size_t cross = text.find_first_of("xX");
    std::optional<int> width, height;
    if (cross != std::string::npos) {
        width = WholeNumber(text.data(), text.data() + cross);
        height = WholeNumber(text.data() + cross + 1, text.data() + text.size());
    }
    auto fits = [](const std::optional<int>& side) { return side && *side >= 1 && *side <= kMaxPictureSide; };
    if (!fits(width) || !fits(height))
        throw UsageError("--size takes WIDTHxHEIGHT, each 1 to 16384 pixels, not " + text);
    return {*width, *height};
}

}  // namespace quorvane
