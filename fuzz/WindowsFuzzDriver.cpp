// A small mutation fuzzer for targets that only run on Windows (under Wine
// here), where clang's libFuzzer is not at hand: it runs every input of the
// corpus folders, then mutates them for the time asked, with mutations that
// know the skin file (its record's 32-bit fields, the picture's bytes) besides
// plain byte flips. Accepted skins join the corpus, since they reach the
// painter. There is no coverage guidance. The input that fails (abort, an
// exception) is written to ARTIFACT_PREFIX "crash-N" and the exit status is 1.
//   fuzz_skin_paint.exe [-max_total_time=SECONDS] [-seed=N] [-artifact_prefix=PATH] CORPUS...
#include <windows.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "skin/SkinFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

const Input* g_current = nullptr;
std::string g_artifactPrefix = "./";

void SaveCurrentAndExit(const char* why) {
    if (g_current) {
        const std::string name = g_artifactPrefix + "crash-" + std::to_string(GetTickCount64());
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(g_current->data()), std::streamsize(g_current->size()));
        std::fprintf(stderr, "ERROR: %s; Test unit written to %s\n", why, name.c_str());
    }
    std::fflush(stderr);
    std::_Exit(1);
}

void OnAbort(int) { SaveCurrentAndExit("the target aborted"); }

// The offsets of the record's 32-bit fields: pieces, button offsets, caption
// box and colours, icon box, menu pieces and colours, menu colour, minimum
// size, client tile and colour.
std::vector<std::size_t> RecordFieldOffsets() {
    std::vector<std::size_t> offsets;
    for (std::size_t at = 11; at < 707; at += 4) offsets.push_back(at);
    offsets.push_back(768);
    for (std::size_t at = 774; at < 790; at += 4) offsets.push_back(at);
    for (std::size_t at = 791; at < 951; at += 4) offsets.push_back(at);
    for (std::size_t at : {1016u, 1022u, 1026u, 1030u, 1034u, 1038u, 1042u, 1046u}) offsets.push_back(at);
    return offsets;
}

constexpr std::int32_t kInteresting[] = {0,     1,     -1,    2,          7,          16,        63,
                                         64,    65,    255,   256,        511,        512,       513,
                                         1023,  1024,  1025,  4096,       32767,      32768,     -32767,
                                         -32768, 0x7FFFFFFF, -0x7FFFFFFF - 1, 0xFF00FF, 20000, 100000};

void Put32(Input& in, std::size_t at, std::int32_t value) {
    if (at + 4 > in.size()) return;
    for (int i = 0; i < 4; ++i) in[at + i] = std::uint8_t(std::uint32_t(value) >> (8 * i));
}

std::int32_t Get32(const Input& in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && at + i < in.size(); ++i) v |= std::uint32_t(in[at + i]) << (8 * i);
    return std::int32_t(v);
}

void Mutate(Input& in, std::mt19937& random, const std::vector<Input>& corpus) {
    static const std::vector<std::size_t> fields = RecordFieldOffsets();
    auto pick = [&](std::size_t n) { return n ? std::size_t(random() % n) : 0; };
    const int mutations = 1 + int(random() % 4);
    for (int m = 0; m < mutations && !in.empty(); ++m) {
        switch (random() % 6) {
        case 0:  // flip bits of a few bytes anywhere
            for (int i = 0, n = 1 + int(random() % 8); i < n; ++i) in[pick(in.size())] ^= std::uint8_t(1u << (random() % 8));
            break;
        case 1:  // a record field to a value at or beyond a bound
            Put32(in, fields[pick(fields.size())], kInteresting[pick(std::size(kInteresting))]);
            break;
        case 2: {  // a record field a little larger or smaller
            const std::size_t at = fields[pick(fields.size())];
            Put32(in, at, Get32(in, at) + std::int32_t(random() % 33) - 16);
            break;
        }
        case 3:  // a run of the picture's bytes to the key colour, or alternating with it
            if (in.size() > quorvane::kSkinPictureOffset + 64) {
                const std::size_t start = quorvane::kSkinPictureOffset + 64 + pick(in.size() - quorvane::kSkinPictureOffset - 64);
                const std::size_t length = std::min<std::size_t>(in.size() - start, 3 * (1 + pick(512)));
                const bool alternate = random() % 2;
                for (std::size_t i = 0; i < length; ++i) {
                    const bool key = !alternate || (i / 3) % 2 == 0;
                    in[start + i] = key ? std::uint8_t(i % 3 == 1 ? 0 : 255) : std::uint8_t(90);
                }
            }
            break;
        case 4:  // another input's record over this one's
            if (!corpus.empty()) {
                const Input& other = corpus[pick(corpus.size())];
                const std::size_t from = 11 + pick(quorvane::kSkinRecordSize), length = 1 + pick(256);
                for (std::size_t i = from; i < from + length && i < other.size() && i < in.size(); ++i) in[i] = other[i];
            }
            break;
        default:  // cut or lengthen the file
            if (random() % 2) in.resize(in.size() - pick(std::min<std::size_t>(in.size(), 64)));
            else in.insert(in.end(), 1 + pick(64), std::uint8_t(random()));
            break;
        }
    }
}

bool Run(const Input& input) {
    g_current = &input;
    try {
        LLVMFuzzerTestOneInput(input.data(), input.size());
    } catch (const std::exception& error) {
        SaveCurrentAndExit((std::string("an exception escaped: ") + error.what()).c_str());
    }
    g_current = nullptr;
    return quorvane::ParseSkinFile(input).error == quorvane::SkinLoadError::None;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    double seconds = 10;
    unsigned seed = 1;
    std::vector<std::filesystem::path> places;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg.rfind(L"-max_total_time=", 0) == 0) seconds = std::stod(arg.substr(16));
        else if (arg.rfind(L"-seed=", 0) == 0) seed = unsigned(std::stoul(arg.substr(6)));
        else if (arg.rfind(L"-artifact_prefix=", 0) == 0) g_artifactPrefix = std::filesystem::path(arg.substr(17)).string();
        else if (!arg.empty() && arg[0] == L'-') {
            std::fprintf(stderr, "unknown option %ls\n", arg.c_str());
            return 2;
        } else places.emplace_back(arg);
    }
    std::signal(SIGABRT, OnAbort);
    std::vector<Input> corpus;
    for (const auto& place : places) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(place, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(place, error))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            files.push_back(place);
        }
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %ls\n", file.c_str());
                return 1;
            }
            corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    if (corpus.empty()) corpus.push_back(Input(quorvane::kSkinPictureOffset, 0));
    std::size_t runs = 0, accepted = 0;
    for (const Input& input : std::vector<Input>(corpus)) accepted += Run(input), ++runs;
    std::mt19937 random(seed);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        Input input = corpus[random() % corpus.size()];
        Mutate(input, random, corpus);
        ++runs;
        if (Run(input)) {
            ++accepted;
            if (corpus.size() < 256) corpus.push_back(std::move(input));
        }
    }
    std::printf("Done %zu runs in %.0f second(s): %zu accepted skins painted, corpus of %zu\n", runs, seconds,
                accepted, corpus.size());
    return 0;
}
