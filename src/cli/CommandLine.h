// What the qvn commands share: usage errors, option parsing and the values of
// the options that several commands take.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "generate/InterfaceBuilder.h"
#include "generate/InterfaceKinds.h"
#include "platform/FileSystem.h"

namespace quorvane {

// A command line that asks for something qvn does not do; exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The options a command accepts, as bits; any other option is a usage error.
enum OptionBit : unsigned {
    kOutputOption = 1 << 0,    // -o, --output VALUE
    kFitOption = 1 << 1,       // --fit VALUE
    kSizeOption = 1 << 2,      // --size VALUE
    kJsonOption = 1 << 3,      // --json
    kListOption = 1 << 4,      // --list
    kNoBackupOption = 1 << 5,  // --no-backup
    kForceOption = 1 << 6,     // --force
    kQualityOption = 1 << 7,   // --quality VALUE
    kChromaOption = 1 << 8,    // --chroma VALUE
    kFocusOption = 1 << 9,     // --focus VALUE
    kForOption = 1 << 10,      // --for VALUE
    kDropTwinsOption = 1 << 11,  // --drop-twins
    kToOption = 1 << 12,         // --to VALUE
    kFixOption = 1 << 13,        // --fix
    kAsIsOption = 1 << 14,       // --as-is
    kBackgroundOption = 1 << 15, // --background VALUE
    kWithOption = 1 << 16,       // --with VALUE
};

struct Options {
    std::vector<std::string> positional;
    std::optional<std::string> output, fit, size, quality, chroma, focus, forScreen, to, background, with;
    bool json = false, list = false, noBackup = false, force = false, dropTwins = false, fix = false, asIs = false;
};

// Options anywhere among the arguments, each at most once; "--" ends them,
// so that what follows is positional even when it starts with "-".
Options ParseOptions(std::span<const std::string> args, unsigned accepted);

// The folder an -o option names, made when it is missing and its parent is
// there (a mistyped tree is not made). Throws FileError naming what is wrong.
std::filesystem::path OutputFolder(const std::string& named);

FitMode ParseFit(const std::string& text);
int ParseQuality(const std::string& text);  // 1 to 100
bool ParseChroma(const std::string& text);  // full: true, half: false
// "X,Y", each a fraction from 0 to 1: the point of the picture a crop keeps in its middle.
std::pair<double, double> ParseFocus(const std::string& text);

// The words a command takes for KIND besides the kinds' own names.
enum KindWord : unsigned {
    kAllWord = 1 << 0,     // all: every kind
    kScreenWord = 1 << 1,  // screen: the title screen's kinds
};

struct KindChoice {
    std::vector<const InterfaceKind*> kinds;
    bool screen = false;  // the word was "screen"
};

// What `word` names, in any letter case, for a command that takes `words`;
// a usage error lists exactly what the command takes.
KindChoice ParseKindChoice(const std::string& word, unsigned words);

struct ScreenSize {
    int width, height;
};
// The largest screen --size and --for take: a side of up to 8192 pixels and
// no more pixels than 8192 x 4320, so that every screen made (an 8K one is
// 7680 x 4320, upright or on its side) is taken, while the largest preview
// still takes seconds and a few hundred megabytes, not minutes and gigabytes.
inline constexpr int kMaxScreenSide = 8192;
inline constexpr std::int64_t kMaxScreenPixels = std::int64_t(8192) * 4320;

// "WxH", each side 1 to kMaxScreenSide pixels and at most kMaxScreenPixels in
// all; `option` names the option in a usage error.
ScreenSize ParseScreenSize(const std::string& text, std::string_view option = "--size");

}  // namespace quorvane
