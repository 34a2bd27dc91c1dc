// Our encoder against libjpeg-turbo on a 3840×2160 photograph, both at
// quality 75 with 4:2:0 sampling, float DCT and optimised Huffman tables,
// encoding to memory. Prints the encoder's peak memory and the time ratios
// (our encoder on one thread and on every core; libjpeg-turbo runs on one),
// then the detailed timings.
//
//   build/native/bench/encode_benchmark [photo.jpg] [--benchmark_filter=…]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "generate/InterfaceBuilder.h"
#include "imaging/Surface.h"
#include "imaging/cImage.h"
#include "jpeg/BlockPipeline.h"
#include "jpeg/cJpeg.h"
#include "platform/ParallelFor.h"
#include "support/Libjpeg.h"
#include "support/TempFolder.h"

namespace {

using namespace quorvane;

const char* gPhoto = "/usr/share/backgrounds/mate/nature/Aqua.jpg";

DibBitmap& Photo4k() {
    static DibBitmap photo = [] {
        DibBitmap original = testing::DecodeJpeg(testing::ReadBytes(gPhoto)).pixels;
        DibBitmap scaled(3840, 2160, 24);
        ScaleOntoCanvas(original, scaled, FitMode::Stretch);
        return scaled;
    }();
    return photo;
}

std::vector<std::uint8_t> EncodeOurs(const DibBitmap& pixels) {
    DrawingSurface surface;
    surface.SelectBitmap(const_cast<DibBitmap*>(&pixels));
    cJpeg encoder;
    encoder.SetQuality(75);
    encoder.SampleHDC(&surface, pixels.width(), pixels.height(), 0, 0);
    return encoder.EncodeStream();
}

// state.range(0): how many threads the encoder may use (0: one per core).
void Quorvane(benchmark::State& state) {
    const DibBitmap& photo = Photo4k();
    ParallelPartsOverride() = static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = EncodeOurs(photo).size();
    ParallelPartsOverride() = 0;
    state.counters["bytes"] = double(bytes);
    state.counters["Mpixel/s"] = benchmark::Counter(3840.0 * 2160 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void LibjpegTurbo(benchmark::State& state) {
    const DibBitmap& photo = Photo4k();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = testing::EncodeWithLibjpeg(photo, 75).size();
    state.counters["bytes"] = double(bytes);
    state.counters["Mpixel/s"] = benchmark::Counter(3840.0 * 2160 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The block pipeline alone at each vector level (0: the portable code): every
// whole luminance block of the photograph.
void BlockPath(benchmark::State& state) {
    const auto level = static_cast<VectorLevel>(state.range(0));
    if (level > ProcessorVectorLevel()) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    state.SetLabel(std::string(VectorLevelName(level)));
    const jpeg::InteriorBlockFunction path = jpeg::BlockKernelsFor(level).block;
    const DibBitmap& photo = Photo4k();
    std::vector<float> multipliers(64, 1.0f / 16);
    std::vector<std::int16_t> out(64);
    std::uint64_t masks = 0;
    for (auto _ : state)
        for (int by = 0; by < 2160 / 8; ++by)
            for (int bx = 0; bx < 3840 / 8; ++bx)
                masks ^= path(photo.row(by * 8) + 24 * bx, -std::ptrdiff_t(photo.stride()), jpeg::kColourRows[0],
                              multipliers.data(), out.data());
    benchmark::DoNotOptimize(masks);
}

// The same blocks two at a time, where the processor has a pair implementation.
void BlockPairPath(benchmark::State& state) {
    const jpeg::InteriorPairFunction pair = jpeg::BlockKernelsFor(ProcessorVectorLevel()).pair;
    if (!pair) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    const DibBitmap& photo = Photo4k();
    std::vector<float> multipliers(64, 1.0f / 16);
    std::vector<std::int16_t> out(128);
    std::uint64_t masks[2], all = 0;
    for (auto _ : state)
        for (int by = 0; by < 2160 / 8; ++by)
            for (int bx = 0; bx < 3840 / 8; bx += 2) {
                pair(photo.row(by * 8) + 24 * bx, -std::ptrdiff_t(photo.stride()), jpeg::kColourRows[0],
                     multipliers.data(), out.data(), masks);
                all ^= masks[0] ^ masks[1];
            }
    benchmark::DoNotOptimize(all);
}

// The decoded pixels of our stream computed from its coefficients
// (state.range(0): threads, 0: one per core), against libjpeg-turbo decoding
// the stream on one thread.
void Reconstruction(benchmark::State& state) {
    const DibBitmap& photo = Photo4k();
    DrawingSurface surface;
    surface.SelectBitmap(const_cast<DibBitmap*>(&photo));
    cJpeg encoder;
    encoder.SampleHDC(&surface, photo.width(), photo.height(), 0, 0);
    ParallelPartsOverride() = static_cast<int>(state.range(0));
    DibBitmap pixels;
    for (auto _ : state) encoder.ReconstructPicture(pixels);
    ParallelPartsOverride() = 0;
}

void LibjpegTurboDecode(benchmark::State& state) {
    const std::vector<std::uint8_t> stream = EncodeOurs(Photo4k());
    for (auto _ : state) benchmark::DoNotOptimize(testing::DecodeJpeg(stream).pixels.bits());
}

BENCHMARK(BlockPath)->ArgName("level")->DenseRange(0, int(VectorLevel::Avx512Vbmi))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlockPairPath)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Quorvane)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(LibjpegTurbo)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(Reconstruction)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibjpegTurboDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ratios from interleaved rounds: each round encodes once with every
// contender, so a machine that slows down for a while slows all of them
// alike; the medians of the rounds are compared.
void ReportRatios(int rounds) {
    const DibBitmap& photo = Photo4k();
    using Clock = std::chrono::steady_clock;
    auto seconds = [](auto&& encode) {
        const auto start = Clock::now();
        encode();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> oneThread, allCores, theirs;
    for (int round = 0; round <= rounds; ++round) {  // round 0 warms up
        ParallelPartsOverride() = 1;
        const double one = seconds([&] { benchmark::DoNotOptimize(EncodeOurs(photo)); });
        ParallelPartsOverride() = 0;
        const double all = seconds([&] { benchmark::DoNotOptimize(EncodeOurs(photo)); });
        const double libjpeg = seconds([&] { benchmark::DoNotOptimize(testing::EncodeWithLibjpeg(photo, 75)); });
        if (round == 0) continue;
        oneThread.push_back(one);
        allCores.push_back(all);
        theirs.push_back(libjpeg);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double libjpeg = median(theirs);
    std::printf("Median of %d interleaved rounds: libjpeg-turbo %.1f ms, Quorvane on one core %.1f ms, on %d cores %.1f ms\n",
                rounds, libjpeg * 1e3, median(oneThread) * 1e3, ParallelParts(), median(allCores) * 1e3);
    std::printf("libjpeg-turbo time / Quorvane time (above 1: Quorvane is faster)\n");
    std::printf("  Quorvane on one core:   %.2f\n", libjpeg / median(oneThread));
    std::printf("  Quorvane on %d cores:    %.2f\n\n", ParallelParts(), libjpeg / median(allCores));
}

long PeakRssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void ReportMemory() {
    const DibBitmap& photo = Photo4k();
    std::ofstream("/proc/self/clear_refs") << "5";  // reset the peak to the current size
    const long before = PeakRssKiB();
    const std::size_t bytes = EncodeOurs(photo).size();
    const long peak = PeakRssKiB();
    // Y plus Cb and Cr at a quarter each, two bytes per coefficient.
    const double coefficientMiB = (3840.0 * 2160 + 2 * 1920.0 * 1080) * 2 / (1 << 20);
    std::printf("Encoder's own peak memory: %.1f MiB (coefficients alone %.1f MiB, ratio %.2f); %zu bytes written\n",
                (peak - before) / 1024.0, coefficientMiB, (peak - before) / 1024.0 / coefficientMiB, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    // A run of chosen benchmarks skips the memory report and the ratios.
    bool filtered = false;
    for (int i = 1; i < argc; ++i) filtered = filtered || std::string(argv[i]).rfind("--benchmark_filter", 0) == 0;
    benchmark::Initialize(&argc, argv);
    if (argc > 1) gPhoto = argv[1];
    if (!filtered) ReportMemory();
    if (!filtered) ReportRatios(25);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
