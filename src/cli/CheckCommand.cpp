// qvn check DIR [KIND...] [--json]: what a client folder holds, kind by kind;
// qvn check DIR --all-containers: every container under it, whatever its name.
#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <optional>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Qvn.h"
#include "generate/ClientCheck.h"
#include "generate/TitleScreen.h"
#include "platform/FileSystem.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Gives the word a KindState prints as, in both the human table and the JSON "state" field. "?" is
// reached only for a value outside the four cases, because the switch has no default.
const char* StateWord(KindState state) {
    switch (state) {
    case KindState::Sound: return "ok";
    case KindState::Absent: return "absent";
    case KindState::Incomplete: return "incomplete";
    case KindState::Damaged: return "damaged";
    }
    return "?";
}

// The line beside the state word: how many files, and how many in trouble.
std::string KindSummary(const KindCheck& check) {
    // `unsound` counts only files that are present but not sound, so a missing file widens the gap
    // between present and total without adding to the problem count. For 5 files with 4 present
    // and one of those failing, a Damaged state prints "4 of 5 files present, 1 with problems".
    const int total = static_cast<int>(check.containers.size()), present = check.PresentCount();
    int unsound = 0;
    for (const ContainerCheck& container : check.containers) unsound += container.present && !container.Sound();
    std::ostringstream text;
    switch (check.State()) {
    case KindState::Sound: text << total << " of " << total << " files sound"; break;
    case KindState::Absent: text << "none of its " << total << " files"; break;
    case KindState::Incomplete: text << present << " of " << total << " files present"; break;
    case KindState::Damaged:
        text << present << " of " << total << " files present, " << unsound << " with problems";
        break;
    }
    return text.str();
}

// Why a folder holding none of the files asked about is no client folder,
// and where the files may be; nothing when it holds any.
std::optional<std::string> WhyNoGameFiles(const fs::path& folder, const std::vector<KindCheck>& checks) {
    // Returns nothing at the first kind that is not Absent, so the message is built only when
    // every kind asked about is Absent. Needs at least one kind whose first container exists,
    // because front() is read below; CheckCommand always passes at least one kind.
    std::size_t files = 0;
    std::string kinds;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (checks[i].State() != KindState::Absent) return std::nullopt;
        files += checks[i].containers.size();
        // Joins the kind names as English: for three kinds this gives "a, b and c", for two "a and
        // b".
        kinds += (i == 0 ? "" : i + 1 == checks.size() ? " and " : ", ") + std::string(checks[i].kind->cliName);
    }
    const std::string first = checks.front().containers.front().name;
    // Names only the first file: with 7 files in all, this gives "<first> and 6 more".
    const std::string which = files == 1 ? first : first + " and " + std::to_string(files - 1) + " more";
    std::string text = "None of the " + std::to_string(files) + " game files of " + kinds + " (" + which +
                       ", as qvn kinds lists them) is in " + PathText(folder) + ".";
    std::error_code error;
    // The error_code overloads mean a folder that cannot be listed ends the loop quietly, and the
    // message is given without the Interface hint instead of failing.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (SameNameIgnoringCase(PathText(entry->path().filename()), "Interface") && entry->is_directory(error)) {
            text += " The client's interface files are in its Interface folder: qvn check " + PathText(entry->path());
            break;
        }
    return text;
}

// Writes one line per kind, padded to columns of 11 and 12, then one indented line per missing
// file, problem and note. An Absent kind lists nothing beneath it, since every one of its files
// would be "missing".
void WriteHuman(const fs::path& folder, const std::vector<KindCheck>& checks, std::ostream& out) {
    out << "Client folder " << PathText(folder) << "\n";
    int failing = 0;
    for (const KindCheck& check : checks) {
        const KindState state = check.State();
        failing += !KindPasses(state);
        out << std::left << std::setw(11) << check.kind->cliName << std::setw(12) << StateWord(state)
            << KindSummary(check) << std::right << "\n";
        if (state == KindState::Absent) continue;
        for (const ContainerCheck& container : check.containers) {
            if (!container.present) out << "    " << container.name << ": missing\n";
            for (const std::string& problem : container.problems) out << "    " << container.name << ": " << problem << "\n";
            for (const std::string& note : container.notes) out << "    " << container.name << ": note: " << note << "\n";
        }
    }
    // The no-game-files explanation takes precedence over the counts; otherwise the line reports
    // how many kinds KindPasses rejected.
    if (const std::optional<std::string> none = WhyNoGameFiles(folder, checks)) out << *none << "\n";
    else if (failing == 0) out << "Everything present is sound.\n";
    else out << failing << (failing == 1 ? " kind needs" : " kinds need") << " attention.\n";
}

// The length of the UTF-8 sequence that starts `text`, or 0 when it is not
// one (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text) {
    // Reads text[0] without checking, so `text` must not be empty; both callers loop only while
    // text remains.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // The narrowed second-byte ranges carry the RFC 3629 rules. 0xC0, 0xC1 and 0xE0 with a second
    // byte below 0xA0 would be overlong, 0xED above 0x9F would be a surrogate, and 0xF0 below 0x90
    // would be overlong. 0xF4 above 0x8F and any lead from 0xF5 up would pass U+10FFFF. For
    // example "\xED\xA0\x80" returns 0.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    // The size test comes first, so a sequence cut off at the end of the text returns 0 instead of
    // reading past it.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// A JSON string (RFC 8259). File names need not be UTF-8; a byte that is not
// part of a UTF-8 sequence becomes U+FFFD, so that the output stays valid.
std::string JsonString(std::string_view text) {
    // Works one UTF-8 sequence at a time. Multi-byte sequences are copied as they are, and only a
    // quote, a backslash or a control byte below 0x20 is escaped; 0x7F passes unchanged.
    std::string quoted = "\"";
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        const auto byte = static_cast<unsigned char>(text[0]);
        if (length == 0) {
            quoted += "\\ufffd";
            text.remove_prefix(1);
            continue;
        }
        // These tests can only match one-byte sequences, because any multi-byte lead byte is 0xC2
        // or higher.
        if (byte == '"' || byte == '\\') quoted.append(1, '\\').append(1, static_cast<char>(byte));
        else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else quoted.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return quoted + "\"";
}

const char* JsonBool(bool value) { return value ? "true" : "false"; }

// "key": the path as a JSON string and, when it is not valid UTF-8 (so that
// the string is not the name), "key_bytes": its exact bytes in hexadecimal.
std::string JsonPath(std::string_view key, const fs::path& path) {
    // Repeats the UTF-8 walk to learn whether JsonString had to put in U+FFFD. If it did, the
    // string alone cannot give back the name, so every byte is added in hex: a name holding a lone
    // 0xE9 gets both "path" and "path_bytes".
    const std::string text = PathText(path);
    std::string json = "\"";
    json.append(key).append("\": ").append(JsonString(text));
    bool utf8 = true;
    for (std::string_view rest = text; !rest.empty() && utf8;) {
        const std::size_t length = Utf8SequenceLength(rest);
        utf8 = length != 0;
        rest.remove_prefix(utf8 ? length : 0);
    }
    if (utf8) return json;
    json.append(", \"").append(key).append("_bytes\": \"");
    static constexpr char kHex[] = "0123456789abcdef";
    // The high nibble is taken from the byte as unsigned. `c & 0xF` stays within 0 to 15 even when
    // char is signed, so both look-ups stay inside kHex.
    for (const char c : text) json.append(1, kHex[static_cast<unsigned char>(c) >> 4]).append(1, kHex[c & 0xF]);
    return json + "\"";
}

// Writes one container as a single-line object. Layout, head match and decode results appear only
// for a present file, and frame fields only when a frame was read; the expected size, problems and
// notes are always written. A present file whose layout is unknown gets "layout": null.
void WriteJsonContainer(const ContainerCheck& c, std::ostream& out) {
    out << "{\"name\": " << JsonString(c.name) << ", " << JsonPath("path", c.path)
        << ", \"present\": " << JsonBool(c.present) << ", \"sound\": " << JsonBool(c.Sound());
    if (c.present) {
        out << ", \"layout\": "
            << (c.layout ? (*c.layout == OzjLayout::Headed ? "\"headed\"" : "\"bare\"") : "null")
            << ", \"head_matches\": " << JsonBool(c.headMatches) << ", \"decodes\": " << JsonBool(c.decodes);
        if (c.frame)
            out << ", \"width\": " << c.frame->X << ", \"height\": " << c.frame->Y
                << ", \"coding\": " << JsonString(CodingProcessName(c.frame->marker))
                << ", \"baseline\": " << JsonBool(c.frame->Baseline()) << ", \"precision\": " << c.frame->P
                << ", \"components\": " << c.frame->Nf;
    }
    out << ", \"expected_width\": " << c.expectedWidth << ", \"expected_height\": " << c.expectedHeight
        << ", \"problems\": [";
    for (std::size_t i = 0; i < c.problems.size(); ++i) out << (i ? ", " : "") << JsonString(c.problems[i]);
    out << "], \"notes\": [";
    for (std::size_t i = 0; i < c.notes.size(); ++i) out << (i ? ", " : "") << JsonString(c.notes[i]);
    out << "]}";
}

// `sound` comes from the caller rather than being worked out again, so the JSON verdict always
// matches the exit status CheckCommand returns.
void WriteJson(const fs::path& folder, const std::vector<KindCheck>& checks, bool sound, std::ostream& out) {
    const std::optional<std::string> none = WhyNoGameFiles(folder, checks);
    out << "{\n  " << JsonPath("folder", folder) << ",\n  \"sound\": " << JsonBool(sound)
        << ",\n  \"problem\": " << (none ? JsonString(*none) : "null") << ",\n  \"kinds\": [";
    for (std::size_t k = 0; k < checks.size(); ++k) {
        const KindCheck& check = checks[k];
        out << (k ? "," : "") << "\n    {\"kind\": " << JsonString(check.kind->cliName)
            << ", \"state\": " << JsonString(StateWord(check.State())) << ", \"files\": [";
        for (std::size_t i = 0; i < check.containers.size(); ++i) {
            out << (i ? "," : "") << "\n      ";
            WriteJsonContainer(check.containers[i], out);
        }
        out << "\n    ]}";
    }
    out << "\n  ]\n}\n";
}

// --all-containers: every .ozj, .ozt and .ozb under the folder, by kind.
struct ContainerKindChecks {
    ContainerKind kind;
    // Points into the FileCheck vector given to ByContainerKind, so it is valid only while that
    // vector lives unchanged.
    std::vector<const FileCheck*> files;

    std::size_t Unsound() const {
        return static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const FileCheck* f) { return !f->Sound(); }));
    }
    // There is no "incomplete" here: only files actually found are counted, so a kind is either
    // absent, all sound, or damaged.
    const char* StateWord() const { return files.empty() ? "absent" : Unsound() == 0 ? "ok" : "damaged"; }
};

// Makes one entry for every kContainerKinds value, in that order and even when empty, so every
// extension gets a line. A FileCheck whose kind matches none of them is left out.
std::vector<ContainerKindChecks> ByContainerKind(const std::vector<FileCheck>& checks) {
    std::vector<ContainerKindChecks> kinds;
    for (const ContainerKind kind : kContainerKinds) kinds.push_back({kind, {}});
    for (const FileCheck& check : checks)
        for (ContainerKindChecks& kind : kinds)
            if (kind.kind == check.kind) kind.files.push_back(&check);
    return kinds;
}

// The name of a file under the folder checked, "/" between its folders on
// every system.
std::string RelativeName(const fs::path& relative) {
    // Only Windows paths can hold '\\' as a separator; elsewhere a backslash is part of a name and
    // is kept as it is.
    std::string text = PathText(relative);
#ifdef _WIN32
    std::replace(text.begin(), text.end(), '\\', '/');
#endif
    return text;
}

std::string NoContainerText(const fs::path& folder) {
    return "No .ozj, .ozt, .ozb or .ozp file is in " + PathText(folder) + " or its subfolders.";
}

// Has the same layout as WriteHuman, with the extension in the kind column. Here an empty kind
// still prints a line ("none"), and the closing count is of files, not kinds.
void WriteContainersHuman(const fs::path& folder, const std::vector<FileCheck>& checks, std::ostream& out) {
    out << "Client folder " << PathText(folder) << "\n";
    std::size_t unsound = 0;
    for (const ContainerKindChecks& kind : ByContainerKind(checks)) {
        const std::size_t count = kind.files.size(), bad = kind.Unsound();
        unsound += bad;
        out << std::left << std::setw(11) << ContainerExtension(kind.kind) << std::setw(12) << kind.StateWord()
            << std::right;
        if (count == 0) out << "none\n";
        else if (bad == 0) out << count << (count == 1 ? " file sound\n" : " files sound\n");
        else out << count << (count == 1 ? " file, " : " files, ") << bad << " with problems\n";
        for (const FileCheck* file : kind.files) {
            const std::string name = RelativeName(file->relative);
            for (const std::string& problem : file->problems) out << "    " << name << ": " << problem << "\n";
            for (const std::string& note : file->notes) out << "    " << name << ": note: " << note << "\n";
        }
    }
    if (checks.empty()) out << NoContainerText(folder) << "\n";
    else if (unsound == 0) out << "Everything present is sound.\n";
    else out << unsound << (unsound == 1 ? " file needs" : " files need") << " attention.\n";
}

void WriteContainersJson(const fs::path& folder, const std::vector<FileCheck>& checks, bool sound, std::ostream& out) {
    out << "{\n  " << JsonPath("folder", folder) << ",\n  \"sound\": " << JsonBool(sound)
        << ",\n  \"problem\": " << (checks.empty() ? JsonString(NoContainerText(folder)) : "null") << ",\n  \"kinds\": [";
    const std::vector<ContainerKindChecks> kinds = ByContainerKind(checks);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        out << (k ? "," : "") << "\n    {\"kind\": " << JsonString(ContainerExtension(kinds[k].kind))
            << ", \"state\": " << JsonString(kinds[k].StateWord()) << ", \"files\": [";
        for (std::size_t i = 0; i < kinds[k].files.size(); ++i) {
            const FileCheck& file = *kinds[k].files[i];
            // The relative name is turned back into a path so that JsonPath can add "name_bytes"
            // when it is not valid UTF-8.
            out << (i ? "," : "") << "\n      {" << JsonPath("name", PathFromUtf8(RelativeName(file.relative))) << ", "
                << JsonPath("path", file.path) << ", \"sound\": " << JsonBool(file.Sound()) << ", \"problems\": [";
            for (std::size_t j = 0; j < file.problems.size(); ++j) out << (j ? ", " : "") << JsonString(file.problems[j]);
            out << "], \"notes\": [";
            for (std::size_t j = 0; j < file.notes.size(); ++j) out << (j ? ", " : "") << JsonString(file.notes[j]);
            out << "]}";
        }
        // A kind with no files closes as "files": []} on the same line instead of on a line of its
        // own.
        out << (kinds[k].files.empty() ? "]}" : "\n    ]}");
    }
    out << "\n  ]\n}\n";
}

// Takes --all-containers out of the arguments before the options shared with
// other commands are read: it is check's alone. Like every option it stands
// anywhere before "--", at most once.
bool TakeAllContainersOption(std::vector<std::string>& args) {
    // Stops at "--", so an argument spelled --all-containers after it stays positional for
    // ParseOptions. erase returns the following element, so nothing is skipped.
    bool given = false;
    for (auto it = args.begin(); it != args.end() && *it != "--";) {
        if (*it != "--all-containers") {
            ++it;
            continue;
        }
        if (given) throw UsageError("--all-containers given twice");
        given = true;
        it = args.erase(it);
    }
    return given;
}

}  // namespace

// The check-only option has to be taken out first: ParseOptions is told to accept only --json
// here, and would reject it as unknown. The exit status is kExitOk only when the result is sound.
int CheckCommand(std::span<const std::string> given, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args(given.begin(), given.end());
    const bool allContainers = TakeAllContainersOption(args);
    const Options parsed = ParseOptions(args, kJsonOption);
    if (parsed.positional.empty()) throw UsageError("check takes a folder and optionally kinds");
    if (allContainers && parsed.positional.size() > 1)
        throw UsageError("check --all-containers takes a folder and no kinds: it checks every container there");
    std::vector<const InterfaceKind*> kinds;
    for (std::size_t i = 1; i < parsed.positional.size(); ++i) {
        // May throw UsageError for an unknown word. Kinds are appended as given with no removal of
        // repeats, so "all" followed by a kind name checks that kind twice.
        const KindChoice choice = ParseKindChoice(parsed.positional[i], kAllWord | kScreenWord);
        kinds.insert(kinds.end(), choice.kinds.begin(), choice.kinds.end());
    }
    // With no kind named, every kind is checked.
    if (kinds.empty())
        for (const InterfaceKind& kind : InterfaceKinds()) kinds.push_back(&kind);

    const fs::path folder = PathFromUtf8(parsed.positional[0]);
    std::error_code error;
    // The error_code form returns false rather than throwing for a path that is missing or cannot
    // be read, and all of those are reported as "not a folder".
    if (!fs::is_directory(folder, error)) {
        err << "qvn: " << FileError(folder, "not a folder").what() << "\n";
        return kExitFailed;
    }
    if (allContainers) {
        const std::vector<FileCheck> files = CheckEveryContainer(folder);
        // A folder holding no containers at all counts as not sound, so the exit status is
        // kExitFailed.
        const bool sound = !files.empty() && std::all_of(files.begin(), files.end(), [](const FileCheck& f) { return f.Sound(); });
        if (parsed.json) WriteContainersJson(folder, files, sound, out);
        else WriteContainersHuman(folder, files, out);
        return sound ? kExitOk : kExitFailed;
    }
    std::vector<KindCheck> checks;
    bool sound = true;
    for (const InterfaceKind* kind : kinds) {
        checks.push_back(CheckKind(folder, *kind));
        // One kind that KindPasses rejects makes the whole check fail, but the checking goes on so
        // that every kind is still reported.
        sound = sound && KindPasses(checks.back().State());
    }
    // A folder with none of the files asked about is not what was meant.
    if (WhyNoGameFiles(folder, checks)) sound = false;
    if (parsed.json) WriteJson(folder, checks, sound, out);
    else WriteHuman(folder, checks, out);
    return sound ? kExitOk : kExitFailed;
}

}  // namespace quorvane
