// Our encoder against libjpeg-turbo on a 3840×2160 photograph, both at
// quality 75 with 4:2:0 sampling, float DCT and optimised Huffman tables,
// encoding to memory. Prints the time ratios (our encoder on one thread and
// on every core; libjpeg-turbo runs on one) and the encoder's peak memory.
//
//   build/native/bench/encode_benchmark [photo.jpg]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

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

// The block pipeline alone, each implementation this processor runs (0: the
// portable one): every whole luminance block of the photograph.
void BlockPath(benchmark::State& state) {
    const std::vector<jpeg::InteriorBlockFunction> paths = jpeg::InteriorBlockFunctions();
    if (std::size_t(state.range(0)) >= paths.size()) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    const jpeg::InteriorBlockFunction path = paths[state.range(0)];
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
    const jpeg::InteriorPairFunction pair = jpeg::SelectInteriorPairFunction();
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

BENCHMARK(BlockPath)->ArgName("path")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlockPairPath)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Quorvane)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(LibjpegTurbo)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double oneThread = times_["Quorvane/threads:1/min_time:2.000/real_time"];
        const double allCores = times_["Quorvane/threads:0/min_time:2.000/real_time"];
        const double theirs = times_["LibjpegTurbo/min_time:2.000/real_time"];
        if (oneThread <= 0 || allCores <= 0 || theirs <= 0) return;  // a filtered run
        std::printf("\nlibjpeg-turbo time / Quorvane time (above 1: Quorvane is faster)\n");
        std::printf("  Quorvane on one core:        %.2f\n", theirs / oneThread);
        std::printf("  Quorvane on %d cores:         %.2f\n", ParallelParts(), theirs / allCores);
    }

private:
    std::map<std::string, double> times_;
};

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
    benchmark::Initialize(&argc, argv);
    if (argc > 1) gPhoto = argv[1];
    ReportMemory();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
