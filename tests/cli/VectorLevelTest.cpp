// The files of a run do not depend on the vector code the processor runs:
// the real program, capped at each level by QUORVANE_VECTORS, writes the
// same bytes.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProcessorFeatures.h"
#include "support/QvnProcess.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::QvnOutcome;
using testing::QvnProcessOptions;
using testing::ReadBytes;
using testing::RunQvnProcess;
using testing::TempFolder;

// A ramp with noise in every block, odd in both sizes so that the edge
// blocks and the vector loops' ends are taken too.
DibBitmap NoisyRamp() {
    DibBitmap picture = testing::RampPicture(1283, 723, 40);
    std::uint32_t seed = 4242;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            Rgb pixel = picture.PixelAt(x, y);
            pixel.blue = static_cast<std::uint8_t>(pixel.blue + (seed >> 27));
            picture.SetPixel(x, y, pixel);
        }
    return picture;
}

// The real program with QUORVANE_VECTORS set to `level`, or taken out of
// its environment when there is none.
QvnOutcome RunWithVectors(const std::optional<std::string>& level, std::vector<std::string> args) {
    QvnProcessOptions options;
    options.environment = {{"QUORVANE_VECTORS", level}};
    return RunQvnProcess(std::move(args), options);
}

TEST(QvnVectorLevels, EveryLevelWritesTheSameFiles) {
    TempFolder temp;
    const fs::path picture = temp.path() / "noisy.bmp";
    testing::WritePictureFile(picture, NoisyRamp());
    auto run = [&](const std::string& level) {
        const fs::path out = temp.path() / ("out-" + level);
        const QvnOutcome made = RunWithVectors(level.empty() ? std::nullopt : std::optional(level),
                                               {"make", "all", picture.string(), "--fit", "crop", "-o", out.string()});
        EXPECT_EQ(made.status, 0) << level;
        EXPECT_EQ(made.err, "") << level;
        return out;
    };
    const fs::path chosen = run("");
    std::size_t files = 0;
    for (VectorLevel level : RunnableVectorLevels()) {
        const fs::path out = run(std::string(VectorLevelName(level)));
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(chosen)) {
            if (!entry.is_regular_file()) continue;
            const fs::path relative = fs::relative(entry.path(), chosen);
            ASSERT_TRUE(fs::exists(out / relative)) << relative << ", " << VectorLevelName(level);
            EXPECT_EQ(ReadBytes(out / relative), ReadBytes(entry.path())) << relative << ", " << VectorLevelName(level);
            ++files;
        }
    }
    EXPECT_GE(files, 20 * RunnableVectorLevels().size());
}

TEST(QvnVectorLevels, AnUnknownLevelIsNamedAndIgnored) {
    TempFolder temp;
    const fs::path picture = temp.path() / "ramp.bmp";
    testing::WritePictureFile(picture, testing::RampPicture(64, 48, 9));
    const QvnOutcome made = RunWithVectors("sse9", {"make", "footer", picture.string(), "-o", (temp.path() / "out").string()});
    EXPECT_EQ(made.status, 0);
    EXPECT_NE(made.err.find("QUORVANE_VECTORS=sse9 names no vector level"), std::string::npos) << made.err;
}

// qvn --version names the vector code its kernels were chosen for, what the
// processor runs and the cap it was given. The processor's level is this
// test's own reading of the same machine.
TEST(QvnVectorLevels, TheVersionNamesTheVectorCodeChosen) {
    TempFolder temp;
    const std::string processor(VectorLevelName(ProcessorVectorLevel()));
    struct Row {
        std::optional<std::string> level;  // QUORVANE_VECTORS, or none set
        std::string line;
    };
    std::vector<Row> rows = {
        {"portable", "vector code: portable (processor: " + processor + "; QUORVANE_VECTORS=portable)"},
        // Asking for more than the processor runs gives what it runs.
        {"avx512vbmi", "vector code: " + processor + " (processor: " + processor + "; QUORVANE_VECTORS=avx512vbmi)"},
        {"sse9", "vector code: " + processor + " (processor: " + processor + "; QUORVANE_VECTORS=sse9, ignored)"},
        {std::nullopt, "vector code: " + processor + " (processor: " + processor + ")"},
    };
    // Every level the processor runs, capped at itself.
    for (VectorLevel level : RunnableVectorLevels()) {
        const std::string name(VectorLevelName(level));
        rows.push_back({name, "vector code: " + name + " (processor: " + processor + "; QUORVANE_VECTORS=" + name + ")"});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level.value_or("(none)"));
        const QvnOutcome version = RunWithVectors(row.level, {"--version"});
        ASSERT_EQ(version.status, 0);
        const std::size_t firstEnd = version.out.find('\n');
        ASSERT_NE(firstEnd, std::string::npos) << version.out;
        EXPECT_EQ(version.out.substr(0, 4), "qvn ") << version.out;
        EXPECT_EQ(version.out.substr(firstEnd + 1), row.line + "\n");
        if (row.level != "sse9") {
            EXPECT_EQ(version.err, "");
        }
    }
}

}  // namespace
}  // namespace quorvane
#endif
